# Windows resources for an executable: the program's icon in every size, the
# version information Explorer shows in the file's properties (the version is
# project()'s, the one version of the project), and the manifest that asks
# for the current common controls and per-monitor DPI awareness.
#   tesvon_windows_resources(TARGET "File description")
function(tesvon_windows_resources target description)
  set(TESVON_RC_NAME ${target})
  set(TESVON_RC_FILE ${target}.exe)
  set(TESVON_RC_DESCRIPTION "${description}")
  set(TESVON_RC_ICON ${PROJECT_SOURCE_DIR}/ui/icons/tesvon.ico)
  set(TESVON_RC_MANIFEST ${PROJECT_SOURCE_DIR}/win32/tesvon.manifest)
  set(patch 0)
  if(NOT "${PROJECT_VERSION_PATCH}" STREQUAL "")
    set(patch ${PROJECT_VERSION_PATCH})
  endif()
  set(TESVON_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${patch},0")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/win32/resources.rc.in ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
  # The script names the icon and the manifest; a change to either rebuilds it.
  set_source_files_properties(${script} PROPERTIES
    OBJECT_DEPENDS "${TESVON_RC_ICON};${TESVON_RC_MANIFEST};${PROJECT_SOURCE_DIR}/win32/resource_ids.h"
    INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR})
endfunction()
