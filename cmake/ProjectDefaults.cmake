# Compiler settings every Vexalune target shares.
option(VEXALUNE_WERROR "Treat warnings as errors" OFF)

add_library(vexalune_defaults INTERFACE)
target_compile_features(vexalune_defaults INTERFACE cxx_std_20)
target_compile_options(vexalune_defaults INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    $<$<BOOL:${VEXALUNE_WERROR}>:-Werror>)
target_compile_definitions(vexalune_defaults INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_KEYWORDS)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # QCoro's headers trip this clang-only warning; it says nothing about our code.
    target_compile_options(vexalune_defaults INTERFACE -Wno-unknown-warning-option)
endif()

# Adds the project defaults to a target.
function(vexalune_target target)
    target_link_libraries(${target} PRIVATE vexalune_defaults)
endfunction()
