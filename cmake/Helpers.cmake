# Headers are included by their path below the source folder ("player/engine/session.h"), but
# through a tree of links in the build folder that holds only the public ones: the headers
# directly in a library's folder. A folder keeps headers to itself in a subfolder such as
# "private", which only the targets allowed to see it add to their include path.
set(TAVRIN_PUBLIC_INCLUDE ${PROJECT_BINARY_DIR}/include)

# Links the current folder's headers into the public tree, once per folder.
function(tavrin_publish_headers)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(done GLOBAL PROPERTY TAVRIN_PUBLISHED_${folder})
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY TAVRIN_PUBLISHED_${folder} TRUE)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(MAKE_DIRECTORY ${TAVRIN_PUBLIC_INCLUDE}/${folder})
  foreach(h IN LISTS headers)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${h} ${TAVRIN_PUBLIC_INCLUDE}/${folder}/${h} SYMBOLIC)
  endforeach()
endfunction()

# tavrin_library(NAME folder-key SOURCES ... LIBS ... PRIVATE_LIBS ...): one library per folder.
# LIBS are part of its interface; PRIVATE_LIBS only its sources use.
function(tavrin_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  tavrin_publish_headers()
  target_include_directories(${name} PUBLIC ${TAVRIN_PUBLIC_INCLUDE})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  if(A_PRIVATE_LIBS)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_LIBS})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(TAVRIN_TARGET_${folder} ${name} CACHE INTERNAL "")
endfunction()

# tavrin_program(NAME SOURCES ... LIBS ...): an executable of the package.
function(tavrin_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  tavrin_publish_headers()
  target_include_directories(${name} PRIVATE ${TAVRIN_PUBLIC_INCLUDE} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(TAVRIN_TARGET_${folder} ${name} CACHE INTERNAL "")
  set_property(GLOBAL APPEND PROPERTY TAVRIN_PROGRAMS ${name})
endfunction()

# tavrin_gtest(NAME SOURCES ... LIBS ...): a GoogleTest executable whose cases CTest lists one by one.
function(tavrin_gtest name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${TAVRIN_PUBLIC_INCLUDE})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TAVRIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TAVRIN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()
