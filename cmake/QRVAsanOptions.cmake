# Gives every executable defined in our directories of an AddressSanitizer tree the runtime options
# in AsanOptions.cpp: the tests, the fuzz targets, the tools and the plug-in's manifest helpers.
function(qrv_add_asan_options directory)
    string(FIND "${directory}" "${QRV_JUCE_DIR}" inFramework)
    if(inFramework EQUAL 0)
        return()
    endif()

    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/AsanOptions.cpp")
        endif()
    endforeach()

    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        qrv_add_asan_options("${subdirectory}")
    endforeach()
endfunction()

qrv_add_asan_options("${PROJECT_SOURCE_DIR}")
