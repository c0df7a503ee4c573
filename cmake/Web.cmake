# The browser build (emcmake, scripts/build-web.sh): the same libraries from
# the same sources, with the browser back end in place of SDL, curl and
# librsvg. QUILL_WEB_DEPS holds what the script prepared: libcrypto and Box2D
# built from Debian's sources, and the header-only libraries it compiles with.
include(QuillHelpers)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
quill_layer_check()

set(QUILL_WEB_DEPS "" CACHE PATH "Folder with the browser build's libraries (scripts/build-web.sh)")
set(WEB_FLAGS -fwasm-exceptions -mtail-call)
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-unused-private-field ${WEB_FLAGS}
  -include ${CMAKE_SOURCE_DIR}/cmake/web_prelude.h)
add_link_options(${WEB_FLAGS})

add_library(quill_web_deps INTERFACE)
target_include_directories(quill_web_deps SYSTEM INTERFACE ${QUILL_WEB_DEPS}/include)
target_link_libraries(quill_web_deps INTERFACE ${QUILL_WEB_DEPS}/lib/libcrypto.a)

file(GLOB_RECURSE BOX2D_SOURCES ${QUILL_WEB_DEPS}/box2d/src/*.cpp)
add_library(box2d STATIC ${BOX2D_SOURCES})
target_include_directories(box2d SYSTEM PUBLIC ${QUILL_WEB_DEPS}/box2d/include)
target_include_directories(box2d PRIVATE ${QUILL_WEB_DEPS}/box2d/src)
target_compile_options(box2d PRIVATE -w)

quill_library(quill_common common)
target_link_libraries(quill_common PUBLIC quill_web_deps)

# Desktop back end files give way to the browser's (engine/backend/web).
quill_library(quill_engine engine
  EXCLUDE engine/audio/SdlMixerAudio.cpp
          engine/http/CurlHttpClient.cpp engine/resource/SvgRasterizer.cpp
          engine/resource/Font.cpp engine/render/SavePng.cpp engine/app/StartupNotice.cpp
  EXCLUDE_DIRS engine/backend/sdl)
target_link_libraries(quill_engine PUBLIC quill_common)

quill_library(quill_net game/net)
target_link_libraries(quill_net PUBLIC quill_common quill_engine)

quill_library(quill_platform platform EXCLUDE platform/common/Clipboard.cpp)
target_link_libraries(quill_platform PUBLIC quill_common quill_engine)

quill_library(quill_game game/app game/shell game/round game/lobby game/shop game/social
              game/tournament game/audio game/ui)
target_link_libraries(quill_game PUBLIC quill_net quill_platform box2d)

add_executable(quillmoor game/main.cpp)
target_link_libraries(quillmoor PRIVATE quill_game)
set_target_properties(quillmoor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
# The assets arrive as a separate package (file_packager in build-web.sh);
# the file system is there for it from the start.
target_link_options(quillmoor PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFORCE_FILESYSTEM=1 -sFETCH=1
  -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=1 -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=[callMain,FS,ENV,IDBFS,addRunDependency,removeRunDependency]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free] -sEXIT_RUNTIME=0 -lidbfs.js)

# The page's main loop starts by unwinding the call stack to the browser
# (emscripten_set_main_loop), and with wasm exceptions every frame with
# destructors would run them on the way out: the game entry point would free
# the App that the loop goes on running. Compiled without exception tables,
# that frame keeps its objects alive for the page's lifetime, as the desktop's
# loop keeps them until it returns.
set_source_files_properties(${CMAKE_SOURCE_DIR}/game/app/GameMain.cpp ${CMAKE_SOURCE_DIR}/game/main.cpp
  PROPERTIES COMPILE_OPTIONS -fno-exceptions)
