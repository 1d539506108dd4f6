# Helpers that keep the per-folder CMakeLists short: a folder's sources are
# picked up by glob, so adding a file to a subsystem needs no build edit.

# qv_library(<target> [GUI] [DEPS <targets...>])
# Builds the .cpp/.ui/.qrc files of the calling folder into a static library.
# Core libraries link Qt Core only; GUI libraries also get Widgets.
function(qv_library target)
  cmake_parse_arguments(ARG "GUI" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC Qt6::Core ${ARG_DEPS})
  if(ARG_GUI)
    target_link_libraries(${target} PUBLIC Qt6::Gui Qt6::Widgets)
  endif()
endfunction()

# qv_test(<target> [GUI] [DEPS <targets...>])
# One test program per tests/ folder from its *_test.cpp files, registered
# with CTest test by test. The shared main sets up Qt (offscreen) and a
# temporary common data folder.
function(qv_test target)
  cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${sources})
  if(ARG_GUI)
    target_link_libraries(${target} PRIVATE qv_test_main_gui ${ARG_DEPS})
  else()
    target_link_libraries(${target} PRIVATE qv_test_main ${ARG_DEPS})
  endif()
  target_compile_definitions(${target} PRIVATE
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QV_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
