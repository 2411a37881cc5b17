# Deployment of the Windows build: everything the installed program loads sits beside it, so it
# starts with nothing else on its path.
#
# Where Qt's windeployqt exists (Qt for MSVC or MinGW on Windows), Qt's deployment copies Qt's
# libraries, plug-ins and translations. A cross build has no windeployqt: there the plug-ins the
# program needs are installed by hand. In both cases the libraries that are not Qt's (QtKeychain,
# libqrencode, QCoro when shared, the compiler's run-time) are found from the binaries' import
# tables with file(GET_RUNTIME_DEPENDENCIES) and copied beside the program.

# The folders the DLLs of the program's libraries are in: beside each imported library, its bin/
# folder (vcpkg and Qt put import libraries in lib/, DLLs in bin/), and the compiler's run-time.
# May hold generator expressions.
function(stavo_windows_dll_dirs out)
  set(dirs)
  foreach(library Qt6::Core Qt6Keychain::Qt6Keychain QCoro6::Core)
    if(TARGET ${library})
      get_target_property(type ${library} TYPE)
      if(type STREQUAL "SHARED_LIBRARY")
        list(APPEND dirs "$<TARGET_FILE_DIR:${library}>")
      endif()
    endif()
  endforeach()
  get_filename_component(qrencode_dir "${QRencode_LIBRARY}" DIRECTORY)
  get_filename_component(qrencode_bin "${qrencode_dir}/../bin" ABSOLUTE)
  list(APPEND dirs "${qrencode_dir}" "${qrencode_bin}")
  if(MINGW)
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(IS_ABSOLUTE "${found}")
        get_filename_component(found_dir "${found}" DIRECTORY)
        list(APPEND dirs "${found_dir}")
      endif()
    endforeach()
    # The POSIX-thread run-time library lives in the sysroot, not beside the compiler's.
    foreach(root ${CMAKE_FIND_ROOT_PATH})
      if(EXISTS "${root}/bin")
        list(APPEND dirs "${root}/bin")
      endif()
      list(APPEND dirs "${root}/lib")
    endforeach()
  endif()
  list(REMOVE_DUPLICATES dirs)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

function(stavo_deploy_windows program module)
  set(bindir ${CMAKE_INSTALL_BINDIR})
  stavo_windows_dll_dirs(search_dirs)

  set(plugins)
  if(TARGET Qt6::windeployqt)
    qt_generate_deploy_app_script(TARGET ${program} FILENAME_VARIABLE deploy_script)
    install(SCRIPT ${deploy_script})
    # The module links Qt libraries the program does not (WebSockets): deploy for both.
    install(CODE "
      include(\"${QT_DEPLOY_SUPPORT}\")
      qt_deploy_runtime_dependencies(EXECUTABLE \"\${QT_DEPLOY_BIN_DIR}/$<TARGET_FILE_NAME:${program}>\"
        ADDITIONAL_LIBRARIES \"\${QT_DEPLOY_BIN_DIR}/data/$<TARGET_FILE_NAME:${module}>\" GENERATE_QT_CONF)")
  else()
    # Qt looks for plug-ins in <folder>/<kind>/ beside the program: the window system, the
    # native style, TLS through Schannel, and the image formats of the program's icons.
    foreach(plugin
        Qt6::QWindowsIntegrationPlugin:platforms
        Qt6::QWindowsVistaStylePlugin:styles
        Qt6::QSchannelBackendPlugin:tls
        Qt6::QCertOnlyBackendPlugin:tls
        Qt6::QICOPlugin:imageformats)
      string(REPLACE ":" ";" parts "${plugin}")
      list(GET parts 0 target)
      list(GET parts 1 kind)
      if(TARGET ${target})
        install(FILES "$<TARGET_FILE:${target}>" DESTINATION ${bindir}/${kind})
        list(APPEND plugins "\${CMAKE_INSTALL_PREFIX}/${bindir}/${kind}/$<TARGET_FILE_NAME:${target}>")
      elseif(kind STREQUAL "platforms")
        message(FATAL_ERROR "Qt's Windows platform plug-in (${target}) is not available")
      endif()
    endforeach()
  endif()

  set(cross "")
  if(CMAKE_CROSSCOMPILING)
    # Read the import tables with the cross binutils instead of the host's tools.
    set(cross "
      set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
      set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
      set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${CMAKE_OBJDUMP}\")")
  endif()
  install(CODE "${cross}
    set(bin \"\${CMAKE_INSTALL_PREFIX}/${bindir}\")
    file(GET_RUNTIME_DEPENDENCIES
      EXECUTABLES \"\${bin}/$<TARGET_FILE_NAME:${program}>\"
      LIBRARIES \"\${bin}/data/$<TARGET_FILE_NAME:${module}>\"
      MODULES ${plugins}
      DIRECTORIES \"\${bin}\" ${search_dirs}
      PRE_EXCLUDE_REGEXES \"^[Aa][Pp][Ii]-[Mm][Ss]-\" \"^[Ee][Xx][Tt]-[Mm][Ss]-\"
      POST_EXCLUDE_REGEXES \"[Ss][Yy][Ss][Tt][Ee][Mm]32\" \"[Ss][Yy][Ss][Ww][Oo][Ww]64\"
      RESOLVED_DEPENDENCIES_VAR resolved
      UNRESOLVED_DEPENDENCIES_VAR unresolved)
    foreach(dll IN LISTS resolved)
      file(INSTALL \"\${dll}\" DESTINATION \"\${bin}\" FOLLOW_SYMLINK_CHAIN)
    endforeach()
    # Left unresolved are the system's own DLLs (kernel32, user32, ...), which a cross build
    # cannot see; the installed program's start under Wine shows nothing else is missing.
    if(unresolved)
      list(JOIN unresolved \" \" names)
      message(STATUS \"Taken from the system: \${names}\")
    endif()")
endfunction()
