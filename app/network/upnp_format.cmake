# The UPnP and DLNA parsers and writers alone (Qt Core only), so the fuzz build (clang, no QCoro)
# can link them. Included by app/network/CMakeLists.txt and by fuzz/CMakeLists.txt.
include(${PROJECT_SOURCE_DIR}/app/platform/media_input_check.cmake)
set(_network ${PROJECT_SOURCE_DIR}/app/network)
add_library(vexalune_upnp_format STATIC
    ${_network}/text_trim.h ${_network}/text_trim.cpp
    ${_network}/xml_document.h ${_network}/xml_document.cpp
    ${_network}/xml_element.h ${_network}/xml_element.cpp
    ${_network}/upnp_names.h
    ${_network}/upnp_arguments.h
    ${_network}/upnp_service.h
    ${_network}/upnp_device.h ${_network}/upnp_device.cpp
    ${_network}/upnp_exception.h ${_network}/upnp_exception.cpp
    ${_network}/dlna_entry.h ${_network}/dlna_entry.cpp
    ${_network}/dlna_page.h
    ${_network}/upnp_format.h ${_network}/upnp_format.cpp
    ${_network}/dlna_format.h ${_network}/dlna_format.cpp
)
target_include_directories(vexalune_upnp_format PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vexalune_upnp_format PUBLIC Qt6::Core vexalune_media_input_check)
vexalune_target(vexalune_upnp_format)
