# The local media server's request reader, range reader and answers alone (Qt Core only), so the
# fuzz build (clang, no QCoro) can link them. Included by app/network/CMakeLists.txt and by
# fuzz/CMakeLists.txt.
if(NOT TARGET vexalune_upnp_format)
    include(${PROJECT_SOURCE_DIR}/app/network/upnp_format.cmake)
endif()
set(_media ${PROJECT_SOURCE_DIR}/app/network)
add_library(vexalune_media_format STATIC
    ${_media}/byte_range.h ${_media}/byte_range.cpp
    ${_media}/media_mime_type.h ${_media}/media_mime_type.cpp
    ${_media}/media_request.h ${_media}/media_request.cpp
    ${_media}/media_answer.h ${_media}/media_answer.cpp
)
target_include_directories(vexalune_media_format PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vexalune_media_format PUBLIC Qt6::Core vexalune_upnp_format)
vexalune_target(vexalune_media_format)
