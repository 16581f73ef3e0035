# The lyrics parser and the ID3 tag reader and writer alone (Qt Core only), so the fuzz build
# (clang, no QCoro) can link them. Included by app/music/CMakeLists.txt and fuzz/CMakeLists.txt.
add_library(vexalune_music_text STATIC
    ${PROJECT_SOURCE_DIR}/app/music/id3.h
    ${PROJECT_SOURCE_DIR}/app/music/id3.cpp
    ${PROJECT_SOURCE_DIR}/app/music/id3_genre.h
    ${PROJECT_SOURCE_DIR}/app/music/id3_genre.cpp
    ${PROJECT_SOURCE_DIR}/app/music/lyric_line.h
    ${PROJECT_SOURCE_DIR}/app/music/lyrics.h
    ${PROJECT_SOURCE_DIR}/app/music/lyrics.cpp
    ${PROJECT_SOURCE_DIR}/app/music/tag_field.h
    ${PROJECT_SOURCE_DIR}/app/music/tag_field.cpp
    ${PROJECT_SOURCE_DIR}/app/music/unicode_trim.h
    ${PROJECT_SOURCE_DIR}/app/music/unicode_trim.cpp
)
target_include_directories(vexalune_music_text PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vexalune_music_text PUBLIC Qt6::Core)
vexalune_target(vexalune_music_text)
