# Our own sources compile with the framework's recommended warnings (linked through
# juce::juce_recommended_warning_flags) turned into errors. The framework's module sources share the
# target, so the flag goes on our files only.
function(qrv_strict_warnings)
    set_source_files_properties(${ARGN} DIRECTORY "${CMAKE_SOURCE_DIR}"
        PROPERTIES COMPILE_OPTIONS "-Werror")
endfunction()

# A consumer of a library that has the framework compiled into it (the product library, the host
# library) sees the same headers and settings as the library itself, as the plug-in's format
# wrappers do, without compiling the framework a second time.
function(qrv_link_juce_library target library)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE ${library})
    target_compile_options(${target} PRIVATE -Werror)
endfunction()

function(qrv_link_product target)
    qrv_link_juce_library(${target} QRVVocalPreamp)
endfunction()
