# Run at install time (install(SCRIPT)): strips the installed programs and plug-in modules, as
# Debian's packaging does, and leaves the build tree's copies, which the tests use, as they are.
# QRV_STRIP is set by the install rule before this script.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(GLOB_RECURSE binaries LIST_DIRECTORIES false
    "${root}/bin/*" "${root}/lib/vst3/*.so" "${root}/lib/lv2/*.so")
foreach(binary IN LISTS binaries)
    execute_process(
        COMMAND "${QRV_STRIP}" --strip-unneeded --remove-section=.comment --remove-section=.note "${binary}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "could not strip ${binary}")
    endif()
endforeach()
