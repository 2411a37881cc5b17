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
    set(plugin_kinds
      QWindowsIntegrationPlugin platforms
      QWindowsVistaStylePlugin styles
      QSchannelBackendPlugin tls
      QCertOnlyBackendPlugin tls
      QICOPlugin imageformats)
    while(plugin_kinds)
      list(POP_FRONT plugin_kinds plugin kind)
      set(target Qt6::${plugin})
      if(TARGET ${target})
        install(FILES "$<TARGET_FILE:${target}>" DESTINATION ${bindir}/${kind})
        list(APPEND plugins "\${CMAKE_INSTALL_PREFIX}/${bindir}/${kind}/$<TARGET_FILE_NAME:${target}>")
      elseif(kind STREQUAL "platforms")
        message(FATAL_ERROR "Qt's Windows platform plug-in (${target}) is not available")
      endif()
    endwhile()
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
    set(search_dirs \"\${bin}\" ${search_dirs})
    set(libraries \"\${bin}/data/$<TARGET_FILE_NAME:${module}>\" ${plugins})
    set(installed)
    # Windows names DLLs without regard to case, and CMake looks them up in lower case: a cross
    # build on a case-sensitive file system finds Qt6Core.dll by another pass over the folders.
    # What a DLL found so gets is read in the next round.
    foreach(round RANGE 5)
      file(GET_RUNTIME_DEPENDENCIES
        EXECUTABLES \"\${bin}/$<TARGET_FILE_NAME:${program}>\"
        LIBRARIES \${libraries}
        DIRECTORIES \${search_dirs}
        PRE_EXCLUDE_REGEXES \"^[Aa][Pp][Ii]-[Mm][Ss]-\" \"^[Ee][Xx][Tt]-[Mm][Ss]-\"
        POST_EXCLUDE_REGEXES \"[Ss][Yy][Ss][Tt][Ee][Mm]32\" \"[Ss][Yy][Ss][Ww][Oo][Ww]64\"
        RESOLVED_DEPENDENCIES_VAR resolved
        UNRESOLVED_DEPENDENCIES_VAR unresolved)
      set(found)
      set(system)
      foreach(name IN LISTS unresolved)
        set(match)
        foreach(dir IN LISTS search_dirs)
          file(GLOB candidates \"\${dir}/*.dll\" \"\${dir}/*.DLL\")
          foreach(candidate IN LISTS candidates)
            get_filename_component(candidate_name \"\${candidate}\" NAME)
            string(TOLOWER \"\${candidate_name}\" lower)
            if(lower STREQUAL name AND NOT match)
              set(match \"\${candidate}\")
            endif()
          endforeach()
        endforeach()
        if(match)
          list(APPEND found \"\${match}\")
        else()
          list(APPEND system \"\${name}\")
        endif()
      endforeach()
      list(APPEND installed \${resolved} \${found})
      list(REMOVE_DUPLICATES installed)
      set(new \${found})
      list(REMOVE_ITEM new \${libraries})
      if(NOT new)
        break()
      endif()
      list(APPEND libraries \${new})
    endforeach()
    foreach(dll IN LISTS installed)
      file(INSTALL \"\${dll}\" DESTINATION \"\${bin}\" FOLLOW_SYMLINK_CHAIN)
    endforeach()
    # Left are the system's own DLLs (kernel32, user32, ...), which a cross build cannot see; the
    # installed program's start under Wine shows nothing else is missing.
    if(system)
      list(JOIN system \" \" names)
      message(STATUS \"Taken from the system: \${names}\")
    endif()")
endfunction()
