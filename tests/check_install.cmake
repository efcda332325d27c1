# Installs the build into PREFIX and checks that every file landed where the
# program and the desktop look for it.
if(NOT BUILD_DIR OR NOT PREFIX)
  message(FATAL_ERROR "usage: cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake")
endif()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

set(expected
  bin/quirinova24
  share/quirinova24/htmtutor/index.htm
  share/quirinova24/q24help/index.html
  share/quirinova24/tiles/clouds.jpg
  share/quirinova24/textures/marble.jpg
  "share/quirinova24/userdef/Soft round.QBR"
  share/quirinova24/userdef/Rainbow.QPL
  share/applications/quirinova24.desktop
  share/icons/hicolor/scalable/apps/quirinova24.svg
  lib/quirinova24/plugins/invert.QPI
  lib/quirinova24/plugins/frame_border.QPI
  lib/quirinova24/plugins/new_picture.QPI
  lib/quirinova24/modules/libq24_video.so
  lib/quirinova24/modules/libq24_wmf.so
  lib/quirinova24/modules/libq24_sane.so)
foreach(path IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "missing after install: ${path}")
  endif()
endforeach()
if(IS_DIRECTORY "${PREFIX}/bin/quirinova24")
  message(FATAL_ERROR "bin/quirinova24 is not a program")
endif()
execute_process(COMMAND test -x "${PREFIX}/bin/quirinova24" RESULT_VARIABLE notExecutable)
if(notExecutable)
  message(FATAL_ERROR "bin/quirinova24 is not executable")
endif()
if(EXISTS "${PREFIX}/share/quirinova24/quirinova24.desktop")
  message(FATAL_ERROR "the desktop entry belongs in share/applications only")
endif()

# The desktop entry's own lines, then the validator where it is installed.
file(STRINGS "${PREFIX}/share/applications/quirinova24.desktop" entry)
foreach(line
    "Name=Quirinova 24"
    "Exec=quirinova24 %f"
    "Icon=quirinova24"
    "Categories=Graphics;2DGraphics;RasterGraphics;"
    "MimeType=image/tiff;image/gif;image/jpeg;image/vnd.zbrush.pcx;image/x-pcx;image/bmp;image/x-bmp;image/x-icon;image/vnd.microsoft.icon;image/x-win-bitmap;image/png;image/wmf;image/x-wmf;image/x-tga;image/x-portable-pixmap;image/x-portable-graymap;image/x-portable-bitmap;image/x-portable-anymap;video/x-msvideo;")
  list(FIND entry "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "desktop entry lacks the line: ${line}")
  endif()
endforeach()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(
    COMMAND "${DESKTOP_FILE_VALIDATE}" "${PREFIX}/share/applications/quirinova24.desktop"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate:\n${output}")
  endif()
else()
  message(STATUS "desktop-file-validate not found: entry checked by its lines only")
endif()

file(READ "${PREFIX}/share/icons/hicolor/scalable/apps/quirinova24.svg" icon)
if(NOT icon MATCHES "<svg[^>]*viewBox=")
  message(FATAL_ERROR "the icon is not a scalable SVG picture")
endif()

# The libraries only some files need come with the modules, never with the
# program: starting it must not load them.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${PREFIX}/bin/quirinova24"
  RESOLVED_DEPENDENCIES_VAR linked UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(lib IN LISTS linked unresolved)
  if(lib MATCHES "lib(avformat|avcodec|swscale|wmf|sane)")
    message(FATAL_ERROR "bin/quirinova24 links ${lib}, which belongs in a module")
  endif()
endforeach()

# The installed program finds its modules: a file FFmpeg does not take is a
# wrong format, not a missing module.
set(run "${PREFIX}/run")
file(MAKE_DIRECTORY "${run}/home" "${run}/sane")
file(WRITE "${run}/sane/dll.conf" "test\n")
file(WRITE "${run}/x.avi" "not a video")
file(WRITE "${run}/script" "open ${run}/x.avi\n")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "HOME=${run}/home" "XDG_CONFIG_HOME=${run}/home/.config"
          "XDG_DATA_HOME=${run}/home/.local/share" "XDG_CACHE_HOME=${run}/home/.cache"
          "SANE_CONFIG_DIR=${run}/sane" "${PREFIX}/bin/quirinova24" --headless "${run}/script"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "message 6" OR output MATCHES "cannot be read")
  message(FATAL_ERROR "the installed program did not read AVI through its module (${result}):\n${output}")
endif()

file(REMOVE_RECURSE "${PREFIX}")
