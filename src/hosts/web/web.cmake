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
# toml++ reads numbers with std::from_chars instead of a std::stringstream, so
# the page carries no iostream or locale code; toml_numbers.h gives the
# floating-point from_chars Emscripten's library lacks, with the desktop's answers.
target_compile_definitions(zek_core PRIVATE TOML_INT_CHARCONV=1 TOML_FLOAT_CHARCONV=1)
target_compile_options(zek_core PRIVATE "SHELL:-include ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/web/toml_numbers.h")

zek_sources(ZEK_WEB_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/web/*.cpp)
# The test session reuses the scripted host: the script reader and its rules of
# when script commands run; the PNG writer (libpng) stays out of the browser.
add_executable(zek_web ${ZEK_WEB_SOURCES}
  ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/scripted/script.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/scripted/headless_host.cpp)
target_link_libraries(zek_web PRIVATE zek_core)
set_target_properties(zek_web PROPERTIES OUTPUT_NAME zek SUFFIX ".js")

# The page is built for size: -Oz and link-time optimisation over the whole
# program (what each choice saves is measured in bench/README.md).
target_compile_options(zek_core PUBLIC -Oz -flto)
target_compile_options(zek_web PRIVATE -Oz -flto)
target_link_options(zek_web PRIVATE -Oz -flto)

# Asyncify lets the program's waits (Delay, key waits, the run loop) give the
# browser its turn: Host::Wait sleeps on a JavaScript promise. Asyncify
# instruments every function that might be on the stack during a wait, and
# with C++ exceptions that is nearly every function; asyncify_never_waits.txt
# names those that never wait (libraries, readers, drawing, SVG writing), which
# halves the instrumented code. A function named there must never reach a
# wait: the page would stop with "unreachable" at that wait.
# The page loads zek.js itself (index.html), so no HTML shell is generated.
target_link_options(zek_web PRIVATE
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  "-sASYNCIFY_REMOVE=@${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/web/asyncify_never_waits.txt"
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=0
  # Smaller runtime pieces: a small allocator, no setjmp, no file system
  # (the page's program reads and writes no files), TextDecoder only, no eval.
  -sMALLOC=emmalloc
  -sSUPPORT_LONGJMP=0
  -sFILESYSTEM=0
  -sTEXTDECODER=2
  -sDYNAMIC_EXECUTION=0
  "-sINCOMING_MODULE_JS_API=[locateFile,print,printErr,onAbort]")
set_property(TARGET zek_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/web/asyncify_never_waits.txt)
