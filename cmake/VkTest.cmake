# vk_add_test(NAME <name> SOURCES <src...> LIBS <lib...> [GUI] [TIMEOUT <s>])
# One GoogleTest executable with the tests' main (tests/support/test_main.cpp), registered with ctest. Under the win32 preset ctest runs it
# through CMAKE_CROSSCOMPILING_EMULATOR (wine); GUI tests need a display (the test script
# runs the win32 suite under xvfb-run).
function(vk_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vk_test_main GTest::gtest)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(WIN32)
    # A console program, so gtest's output reaches ctest.
    target_link_options(${T_NAME} PRIVATE -mconsole)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set(labels unit)
  if(T_GUI)
    set(labels gui)
    # GUI tests share the display (focus) and the settings file in the Windows folder: one at a time.
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK vk_desktop)
  endif()
  set(env "VK_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts;VK_SOURCE_DIR=${PROJECT_SOURCE_DIR};VK_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(WIN32)
    # Wine keeps Unix variables starting with VK_ out of the Windows environment; the WINE-prefixed
    # form is passed in under the plain name.
    list(APPEND env "WINEVK_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts;WINEVK_SOURCE_DIR=${PROJECT_SOURCE_DIR};WINEVK_BINARY_DIR=${CMAKE_BINARY_DIR}")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}" ENVIRONMENT "${env}")
endfunction()
