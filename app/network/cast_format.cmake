# The Cast codecs and the mDNS answer reader alone (Qt Core and nlohmann JSON only), so the fuzz
# build (clang, no QCoro) can link them. Included by app/network/CMakeLists.txt and by
# fuzz/CMakeLists.txt.
find_package(nlohmann_json 3 REQUIRED)
set(_cast ${PROJECT_SOURCE_DIR}/app/network)
add_library(vexalune_cast_format STATIC
    ${_cast}/cast_names.h
    ${_cast}/chromecast_device.h
    ${_cast}/chromecast_format.h ${_cast}/chromecast_format.cpp
    ${_cast}/cast_message.h ${_cast}/cast_message.cpp
    ${_cast}/cast_frame_decoder.h ${_cast}/cast_frame_decoder.cpp
)
target_include_directories(vexalune_cast_format PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vexalune_cast_format PUBLIC Qt6::Core nlohmann_json::nlohmann_json)
vexalune_target(vexalune_cast_format)
