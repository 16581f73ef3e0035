# The spectrum parser alone (Qt Core only), so the fuzz build (clang, no QCoro) can link it.
# Included by app/media/CMakeLists.txt and by fuzz/CMakeLists.txt.
add_library(vexalune_audio_spectrum STATIC
    ${PROJECT_SOURCE_DIR}/app/media/audio_spectrum.h
    ${PROJECT_SOURCE_DIR}/app/media/audio_spectrum.cpp
)
target_include_directories(vexalune_audio_spectrum PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vexalune_audio_spectrum PUBLIC Qt6::Core)
vexalune_target(vexalune_audio_spectrum)
