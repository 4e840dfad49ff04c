# Our own sources compile with the framework's recommended warnings (linked through
# juce::juce_recommended_warning_flags) turned into errors. The framework's module sources share the
# target, so the flag goes on our files only.
function(qrv_strict_warnings)
    set_source_files_properties(${ARGN} DIRECTORY "${CMAKE_SOURCE_DIR}"
        PROPERTIES COMPILE_OPTIONS "-Werror")
endfunction()

# A product-code consumer (tests, benchmarks, tools) sees the same headers and settings as the
# plug-in's format wrappers do, without compiling the framework a second time.
function(qrv_link_product target)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:QRVVocalPreamp,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:QRVVocalPreamp,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE QRVVocalPreamp)
    target_compile_options(${target} PRIVATE -Werror)
endfunction()
