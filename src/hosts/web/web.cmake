# The browser build: the core, the page host and the test session, linked to zek.js and zek.wasm.
# Included by the top-level CMakeLists.txt when configured with emcmake.

# The console ends the program by throwing ProgramEnded out of its waits, so
# every object is compiled with C++ exceptions that can be caught.
target_compile_options(zek_core PUBLIC -fexceptions)
target_link_options(zek_core PUBLIC -fexceptions)

# toml++ (header-only) reads the exercise files. Debian installs it in
# /usr/include, which emcc rightly does not search: the build sees that one
# folder through a link of its own, and nothing else of the system's headers.
set(ZEK_TOML_HEADERS /usr/include/toml++ CACHE PATH "The folder of toml++'s toml.h")
if(NOT EXISTS ${ZEK_TOML_HEADERS}/toml.h)
  message(FATAL_ERROR "toml++ is missing (${ZEK_TOML_HEADERS}/toml.h); run: bash tools/deps.sh")
endif()
set(ZEK_TOML_INCLUDE ${CMAKE_BINARY_DIR}/toml-include)
file(MAKE_DIRECTORY ${ZEK_TOML_INCLUDE})
file(CREATE_LINK ${ZEK_TOML_HEADERS} ${ZEK_TOML_INCLUDE}/toml++ SYMBOLIC)
target_include_directories(zek_core SYSTEM PRIVATE ${ZEK_TOML_INCLUDE})

file(GLOB ZEK_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/web/*.cpp)
# The test session reuses the scripted host: the script reader and its rules of
# when script commands run; the PNG writer (libpng) stays out of the browser.
add_executable(zek_web ${ZEK_WEB_SOURCES}
  ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/scripted/script.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/scripted/headless_host.cpp)
target_link_libraries(zek_web PRIVATE zek_core)
set_target_properties(zek_web PROPERTIES OUTPUT_NAME zek SUFFIX ".js")

# Asyncify lets the program's waits (Delay, key waits, the run loop) give the
# browser its turn: Host::Wait sleeps on a JavaScript promise. The page loads
# zek.js itself (index.html), so no HTML shell is generated.
target_link_options(zek_web PRIVATE
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=0)
