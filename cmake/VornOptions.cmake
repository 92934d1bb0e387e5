# Compiler settings shared by every target of the project.
add_library(vorn_options INTERFACE)
target_include_directories(vorn_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(vorn_options INTERFACE
  -Wall -Wextra -Wformat=2 -Wformat-security -Wno-unused-parameter)
if(VORN_WERROR)
  target_compile_options(vorn_options INTERFACE -Werror)
endif()
find_package(Threads REQUIRED)
target_link_libraries(vorn_options INTERFACE Threads::Threads ${CMAKE_DL_LIBS})

if(VORN_SANITIZE)
  list(JOIN VORN_SANITIZE "," vorn_sanitizers)
  add_compile_options(-fsanitize=${vorn_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${vorn_sanitizers})
endif()
