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
set(ZEK_WEB_TEST_SESSION ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/web/web_test_session.cpp)
set(ZEK_WEB_NO_TEST_SESSION ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/web/no_test_session.cpp)
list(REMOVE_ITEM ZEK_WEB_SOURCES ${ZEK_WEB_TEST_SESSION} ${ZEK_WEB_NO_TEST_SESSION})
# Two programs for the browser from the same objects: zek (the page students
# open) and zek-test, the same with the test session the browser checks drive
# (page.js loads it when a test asks for one). The test session reuses the
# scripted host: the script reader and its rules of when script commands run;
# the PNG writer (libpng) stays out of the browser.
add_library(zek_web_objects OBJECT ${ZEK_WEB_SOURCES})
add_library(zek_web_page_objects OBJECT ${ZEK_WEB_NO_TEST_SESSION})
add_library(zek_web_test_objects OBJECT ${ZEK_WEB_TEST_SESSION}
  ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/scripted/script.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/scripted/headless_host.cpp)
foreach(objects zek_web_objects zek_web_page_objects zek_web_test_objects)
  target_link_libraries(${objects} PRIVATE zek_core)
  target_compile_options(${objects} PRIVATE -Oz -flto)
endforeach()

# The page is built for size: -Oz and link-time optimisation over the whole
# program (what each choice saves is measured in bench/README.md).
target_compile_options(zek_core PUBLIC -Oz -flto)

# Asyncify lets the program's waits (Delay, key waits, the run loop) give the
# browser its turn: Host::Wait sleeps on a JavaScript promise. Asyncify
# instruments every function that might be on the stack during a wait, and
# every call that may throw through a JavaScript wrapper (below) might be;
# asyncify_never_waits.txt names those that never wait (libraries, readers,
# drawing, SVG writing), which halves the instrumented code. A function named there must never reach a
# wait: the page would stop with "unreachable" at that wait.
# The page loads zek.js itself (index.html), so no HTML shell is generated.
set(ZEK_WEB_LINK_OPTIONS
  -Oz -flto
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

# C++ exceptions are caught only where they must be. A function built to catch
# (or to run its destructors when an exception passes) calls every callee that
# may throw through a JavaScript wrapper, and Asyncify instruments it; that is
# most of what exceptions cost the page. Only the program's own exceptions
# (the console's ProgramEnded out of a wait, a replay's rewind) are thrown and
# caught on purpose, so only the functions they can pass through keep exception
# handling: catching_functions.py finds them in the program as linked (after
# inlining), from a first link that keeps its optimised IR (the same
# objects and options). Every other function lets an exception pass without
# running its destructors; only the standard library's (out of memory) can
# reach one, and main ends the program on those anyway.
find_program(ZEK_LLVM_DIS NAMES llvm-dis llvm-dis-14 HINTS /usr/lib/llvm-14/bin REQUIRED)
find_program(ZEK_PYTHON3 NAMES python3 REQUIRED)
find_program(ZEK_WASM_OPT NAMES wasm-opt REQUIRED)

# ZekPageProgram(TARGET OUTPUT_NAME OBJECT_LIBRARY...): a program for the page,
# linked once to find its catching functions, then for good.
function(ZekPageProgram target name)
  set(objects)
  foreach(library zek_web_objects ${ARGN})
    list(APPEND objects $<TARGET_OBJECTS:${library}>)
  endforeach()
  set(never_waits ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/web/asyncify_never_waits.txt)
  set(catching ${CMAKE_BINARY_DIR}/${name}.catching.txt)

  add_executable(${target}_ir ${objects})
  target_link_libraries(${target}_ir PRIVATE zek_core)
  set_target_properties(${target}_ir PROPERTIES OUTPUT_NAME ${name}.ir SUFFIX ".js")
  # Only the linker's optimised IR is wanted from this link: -O0 at the end skips binaryen's
  # passes after it (Asyncify, -Oz), half the link's time. The IR is the same either way, as
  # wasm-ld's link-time optimisation does not depend on emcc's -O; -sASSERTIONS=0 keeps the
  # runtime the page's.
  target_link_options(${target}_ir PRIVATE ${ZEK_WEB_LINK_OPTIONS} -Wl,--save-temps -O0 -sASSERTIONS=0)
  set_property(TARGET ${target}_ir APPEND PROPERTY LINK_DEPENDS ${never_waits})
  add_custom_command(OUTPUT ${catching}
    COMMAND ${ZEK_LLVM_DIS} ${CMAKE_BINARY_DIR}/${name}.ir.wasm.0.5.precodegen.bc -o ${CMAKE_BINARY_DIR}/${name}.ir.ll
    COMMAND ${ZEK_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/web/catching_functions.py
            ${CMAKE_BINARY_DIR}/${name}.ir.ll ${catching}
    DEPENDS ${target}_ir ${CMAKE_CURRENT_SOURCE_DIR}/src/hosts/web/catching_functions.py
    COMMENT "Finding the functions of ${name} that keep C++ exception handling"
    VERBATIM)
  add_custom_target(${target}_catching DEPENDS ${catching})

  add_executable(${target} ${objects})
  target_link_libraries(${target} PRIVATE zek_core)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} SUFFIX ".js")
  add_dependencies(${target} ${target}_catching)
  target_link_options(${target} PRIVATE ${ZEK_WEB_LINK_OPTIONS} "-sEXCEPTION_CATCHING_ALLOWED=@${catching}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${never_waits} ${catching})
endfunction()

ZekPageProgram(zek_web zek zek_web_page_objects)
ZekPageProgram(zek_web_test zek-test zek_web_test_objects)

# One more round of binaryen's size optimisation for the page students fetch, after
# Emscripten's own, which ends with the code Asyncify added: about 1 kB less, gzipped.
# zek-test is fetched only by the browser checks, whose time it would cost (7 s) for nothing.
add_custom_command(TARGET zek_web POST_BUILD
  COMMAND ${ZEK_WASM_OPT} --detect-features -Oz --converge ${CMAKE_BINARY_DIR}/zek.wasm
          -o ${CMAKE_BINARY_DIR}/zek.wasm
  VERBATIM)
