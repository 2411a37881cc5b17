// Makes a certificate (PEM or DER file) a trusted root of the current user, as an administrator
// makes the publisher's CA one on a hall PC (under Wine no prompt asks for it). Ends with 0 when the
// store holds it.
//   trust_root CERTIFICATE

#include <windows.h>

#include <wincrypt.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2)
        return 2;
    std::ifstream file(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (text.empty())
        return 3;
    // PEM (or DER as it is) to DER.
    DWORD size = 0;
    std::vector<BYTE> der;
    if (::CryptStringToBinaryA(text.data(), DWORD(text.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
        der.resize(size);
        ::CryptStringToBinaryA(text.data(), DWORD(text.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr);
    } else {
        der.assign(text.begin(), text.end());
    }
    HCERTSTORE root = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!root)
        return 4;
    const bool added = ::CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), DWORD(der.size()),
                                                          CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    ::CertCloseStore(root, 0);
    return added ? 0 : 5;
}
