# Precompiled headers: every translation unit of the project starts with the same third-party headers
# (Qt, the standard library, QCoro, nlohmann-json), which take most of its compile time. Two sets are
# compiled once per build and reused by every target: one without widgets for the packages, the logic
# and their tests, one with Qt Widgets for the screens, the host and what links them. Each target
# registered by stavo_target_defaults() gets the set that matches what it links, decided once the
# whole project is read (stavo_assign_precompiled_headers() at the end of the top CMakeLists).
#
# A reused header must be compiled with the flags of the targets that use it (GCC refuses it
# otherwise, -Winvalid-pch says why): the sets get stavo_target_defaults' flags, and hold no QtTest
# header, whose contents depend on the Qt modules a target links. Project headers stay out: a change
# to one must not rebuild everything. STAVO_PRECOMPILED_HEADERS=OFF builds without them, which shows
# a missing include that the sets hide.

option(STAVO_PRECOMPILED_HEADERS "Reuse precompiled Qt, standard library and JSON headers" ON)

set(STAVO_PCH_CORE_HEADERS
  <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <utility> <variant> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash>
  <QList> <QLoggingCategory> <QObject> <QPointer> <QRegularExpression> <QString> <QStringList>
  <QTimer> <QUrl> <QVariant>
  <QNetworkAccessManager> <QNetworkReply>
  <QCoro/QCoroTask> <nlohmann/json.hpp>)
set(STAVO_PCH_WIDGETS_HEADERS
  <QApplication> <QColor> <QHBoxLayout> <QIcon> <QLabel> <QMouseEvent> <QPainter> <QPushButton>
  <QScrollArea> <QStyle> <QVBoxLayout> <QWidget>)

# A target links Qt Widgets when it or anything it links (directly or through an interface) does.
function(_stavo_links_widgets target result)
  set(pending ${target})
  set(seen)
  set(found OFF)
  while(pending AND NOT found)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL "Qt6::Widgets")
      set(found ON)
      break()
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      if(link AND NOT link MATCHES "NOTFOUND$" AND NOT link MATCHES "^\\$<")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# The two sets' own targets, compiled with the project's flags (stavo_target_defaults is defined
# before this file is included). GCC takes a precompiled header only where every macro defined when
# it was made is defined alike, so a set is made with the Qt modules' macros (QT_NETWORK_LIB, ...)
# of LIBS alone, the modules every target using it links; HEADERS_OF lends just the include folders.
function(_stavo_add_pch_set name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS;HEADERS_OF" ${ARGN})
  file(WRITE ${CMAKE_BINARY_DIR}/${name}.cpp "// The translation unit that precompiles ${name}'s headers.\n")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  foreach(lib IN LISTS ARG_HEADERS_OF)
    target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  stavo_compile_settings(${name})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

function(stavo_add_precompiled_header_sets)
  if(NOT STAVO_PRECOMPILED_HEADERS)
    return()
  endif()
  set(headers_of Qt6::Network QCoro6::Core QCoro6::Network nlohmann_json::nlohmann_json)
  _stavo_add_pch_set(stavo_pch_core
    HEADERS ${STAVO_PCH_CORE_HEADERS} LIBS Qt6::Core HEADERS_OF ${headers_of})
  _stavo_add_pch_set(stavo_pch_widgets
    HEADERS ${STAVO_PCH_CORE_HEADERS} ${STAVO_PCH_WIDGETS_HEADERS} LIBS Qt6::Core Qt6::Widgets HEADERS_OF ${headers_of})
endfunction()

# Called once, after every target is defined: hands each registered target its set.
function(stavo_assign_precompiled_headers)
  if(NOT STAVO_PRECOMPILED_HEADERS)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY STAVO_PCH_TARGETS)
  foreach(target IN LISTS targets)
    # A program's moc file is mostly empty (a test's class is moc'ed into its own source): loading
    # the set would cost more than the file.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(binary_dir ${target} BINARY_DIR)
      set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    _stavo_links_widgets(${target} widgets)
    if(widgets)
      target_precompile_headers(${target} REUSE_FROM stavo_pch_widgets)
    else()
      target_precompile_headers(${target} REUSE_FROM stavo_pch_core)
    endif()
  endforeach()
endfunction()
