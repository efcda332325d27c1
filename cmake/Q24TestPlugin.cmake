# q24_test_plugin(NAME SUFFIX [CXX] DEFINES macro...): the plug-in NAME.SUFFIX
# built from tests/plugins/test_plugin.c with those macros (see the source),
# as C++ with CXX, into Q24_TEST_PLUGIN_DIR; the target is test_plugin_NAME.
set(Q24_TEST_PLUGIN_DIR ${CMAKE_BINARY_DIR}/test-plugins)
function(q24_test_plugin name suffix)
  cmake_parse_arguments(P "CXX" "" "DEFINES" ${ARGN})
  set(source ${PROJECT_SOURCE_DIR}/tests/plugins/test_plugin.c)
  if(P_CXX)
    set(source ${PROJECT_SOURCE_DIR}/tests/plugins/test_plugin_cxx.cpp)
  endif()
  add_library(test_plugin_${name} MODULE ${source})
  target_include_directories(test_plugin_${name} PRIVATE ${PROJECT_SOURCE_DIR}/sdk)
  target_compile_definitions(test_plugin_${name} PRIVATE ${P_DEFINES})
  set_target_properties(test_plugin_${name} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name} SUFFIX ${suffix}
    LIBRARY_OUTPUT_DIRECTORY ${Q24_TEST_PLUGIN_DIR}
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
endfunction()
