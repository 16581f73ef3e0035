# The checks of what outside lists hand to a player (Qt Core only), as a library of its own so the
# fuzz build (clang, no QCoro) can link them. Included by app/platform/CMakeLists.txt and by the
# parsers that use it.
if(NOT TARGET vexalune_media_input_check)
    add_library(vexalune_media_input_check STATIC
        ${PROJECT_SOURCE_DIR}/app/platform/media_input_check.h
        ${PROJECT_SOURCE_DIR}/app/platform/media_input_check.cpp
        ${PROJECT_SOURCE_DIR}/app/platform/media_player_state.h
    )
    target_include_directories(vexalune_media_input_check PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(vexalune_media_input_check PUBLIC Qt6::Core)
    vexalune_target(vexalune_media_input_check)
endif()
