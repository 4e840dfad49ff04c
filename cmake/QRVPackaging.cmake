# What is installed, and the Debian package made of it.
#
# Everything the product installs belongs to the install component "product"; nothing else (the
# framework's own install rules, tests, tools) does. The layout is the system one under a prefix:
#     lib/vst3/<bundle>.vst3, lib/lv2/<bundle>.lv2, bin/, share/applications, share/icons/hicolor,
#     share/man/man1, share/vst3/presets, share/doc/qrv-vocal-preamp,
#     share/pipewire (the live-microphone configuration), lib/systemd/user (its user service)
# cpack's .deb puts it under /usr; scripts/user-install.sh maps it onto a user's home folder.
# Whatever else should be installed joins the component and the target qrv_dist, which builds
# everything the component needs.
set(QRV_PACKAGE_NAME qrv-vocal-preamp)
set(QRV_DOC_DIR "share/doc/${QRV_PACKAGE_NAME}")
set(QRV_PACKAGING_DIR "${CMAKE_CURRENT_SOURCE_DIR}/packaging")
set(QRV_PACKAGING_BINARY_DIR "${CMAKE_CURRENT_BINARY_DIR}/packaging")
set(QRV_BUNDLE_PERMISSIONS
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

add_custom_target(qrv_dist)

# The installed binaries resolve every symbol at load time, with their relocations read-only.
function(qrv_harden_installed target)
    target_link_options(${target} PRIVATE "-Wl,-z,relro,-z,now")
endfunction()

# The plug-ins: their bundles as built.
add_dependencies(qrv_dist QRVVocalPreamp_VST3)
qrv_harden_installed(QRVVocalPreamp_VST3)
install(DIRECTORY "${QRV_VST3_BUNDLE}" DESTINATION lib/vst3 COMPONENT product ${QRV_BUNDLE_PERMISSIONS})
if(TARGET QRVVocalPreamp_LV2)
    add_dependencies(qrv_dist QRVVocalPreamp_LV2)
    qrv_harden_installed(QRVVocalPreamp_LV2)
    install(DIRECTORY "$<TARGET_FILE_DIR:QRVVocalPreamp_LV2>" DESTINATION lib/lv2 COMPONENT product
        ${QRV_BUNDLE_PERMISSIONS})
endif()

# The standalone app, its menu entry, icons (drawn by tools/artwork) and manual page.
add_dependencies(qrv_dist QRVVocalPreamp_Standalone)
qrv_harden_installed(QRVVocalPreamp_Standalone)
install(TARGETS QRVVocalPreamp_Standalone RUNTIME DESTINATION bin COMPONENT product)
install(FILES "${QRV_PACKAGING_DIR}/qrv-vocal-preamp.desktop" DESTINATION share/applications COMPONENT product)
foreach(size 48 256)
    install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/resources/icon_${size}.png"
        DESTINATION "share/icons/hicolor/${size}x${size}/apps" RENAME qrv-vocal-preamp.png COMPONENT product)
endforeach()

# The command-line renderer and the factory presets, where VST3 hosts look for them.
if(TARGET qrv-render)
    add_dependencies(qrv_dist qrv-render)
    qrv_harden_installed(qrv-render)
    install(TARGETS qrv-render RUNTIME DESTINATION bin COMPONENT product)
endif()
file(GLOB QRV_FACTORY_PRESETS "${CMAKE_CURRENT_SOURCE_DIR}/resources/presets/*.vstpreset")
if(QRV_FACTORY_PRESETS)
    install(FILES ${QRV_FACTORY_PRESETS}
        DESTINATION "share/vst3/presets/Tovren Audio International/QRV Vocal Preamp" COMPONENT product)
endif()

# The live microphone: a PipeWire configuration that PipeWire finds by name (`pipewire -c`) and a
# user service that runs it; installing enables neither.
install(FILES "${QRV_PACKAGING_DIR}/qrv-vocal-preamp-mic.conf" DESTINATION share/pipewire COMPONENT product)
install(FILES "${QRV_PACKAGING_DIR}/qrv-vocal-preamp-mic.service" DESTINATION lib/systemd/user COMPONENT product)

# Compressed as Debian wants them (gzip -9n: no name, no time stamp, so the same bytes every build).
function(qrv_gzip source output)
    add_custom_command(OUTPUT "${output}"
        COMMAND gzip -9n -c "${source}" > "${output}"
        DEPENDS "${source}" VERBATIM)
endfunction()
# A manual page for every program installed.
set(QRV_MANUAL_PAGES qrv-vocal-preamp)
if(TARGET qrv-render)
    list(APPEND QRV_MANUAL_PAGES qrv-render)
endif()
set(QRV_PACKAGING_FILES "${QRV_PACKAGING_BINARY_DIR}/changelog.gz")
qrv_gzip("${QRV_PACKAGING_DIR}/debian/changelog" "${QRV_PACKAGING_BINARY_DIR}/changelog.gz")
foreach(page IN LISTS QRV_MANUAL_PAGES)
    qrv_gzip("${QRV_PACKAGING_DIR}/${page}.1" "${QRV_PACKAGING_BINARY_DIR}/${page}.1.gz")
    list(APPEND QRV_PACKAGING_FILES "${QRV_PACKAGING_BINARY_DIR}/${page}.1.gz")
    install(FILES "${QRV_PACKAGING_BINARY_DIR}/${page}.1.gz" DESTINATION share/man/man1 COMPONENT product)
endforeach()
# In the default build too: the packaging tests install from the build tree.
add_custom_target(qrv_packaging_files ALL DEPENDS ${QRV_PACKAGING_FILES})
add_dependencies(qrv_dist qrv_packaging_files)

# The licence in Debian's machine-readable format, with the full AGPL text (Debian keeps no copy
# of it in /usr/share/common-licenses), and the changelog.
execute_process(
    COMMAND sed -e "s/^[[:space:]]*$/./" -e "s/^/ /" "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE"
    OUTPUT_VARIABLE QRV_LICENSE_TEXT OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file("${QRV_PACKAGING_DIR}/debian/copyright.in" "${QRV_PACKAGING_BINARY_DIR}/copyright" @ONLY)
install(FILES "${QRV_PACKAGING_BINARY_DIR}/copyright" "${QRV_PACKAGING_BINARY_DIR}/changelog.gz"
    DESTINATION "${QRV_DOC_DIR}" COMPONENT product)

# Last, once everything above is in place.
install(CODE "set(QRV_STRIP \"${CMAKE_STRIP}\")" COMPONENT product)
install(SCRIPT "${CMAKE_CURRENT_SOURCE_DIR}/cmake/QRVStripInstalled.cmake" COMPONENT product)

# ---------------------------------------------------------------------------------------------
# The Debian package: cpack -G DEB (cpack --config <build>/CPackConfig.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_CURRENT_BINARY_DIR};${PROJECT_NAME};product;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_NAME "${QRV_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tovren Audio International")
set(CPACK_PACKAGE_CONTACT "Tovren Audio International <support@tovren-audio.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vocal tube-preamp channel strip (VST3, LV2, standalone)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"QRV Vocal Preamp is a vocal tube-preamp channel strip: every block is
up-sampled four times; a tube shaper, a seven-section voicing equaliser
whose cuts deepen with the EQ knob, an input gain and an output
attenuation follow the TUBE switch.
.
This package holds the VST3 and LV2 plug-ins and qrv-vocal-preamp, a
standalone app for a live microphone through ALSA or JACK.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tovren-audio.com")
# Found by dpkg-shlibdeps from what the binaries link...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ...except what the framework opens at run time, which no tool can see: Xlib and its extension
# library for any window (the editor, the app); the other X libraries make it better where present;
# JACK is offered when its library is there.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxinerama1, libxrandr2, libxrender1")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2, pipewire")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# A cross build (cmake/aarch64-linux-gnu.cmake) names its package's architecture; dpkg-shlibdeps,
# which cpack runs, then reads the dependencies from that architecture's multiarch libraries.
if(CMAKE_CROSSCOMPILING AND QRV_DEBIAN_ARCHITECTURE)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${QRV_DEBIAN_ARCHITECTURE}")
    set(QRV_CPACK_CROSS_FILE "${QRV_PACKAGING_BINARY_DIR}/CPackCross.cmake")
    file(WRITE "${QRV_CPACK_CROSS_FILE}" "set(ENV{DEB_HOST_ARCH} \"${QRV_DEBIAN_ARCHITECTURE}\")\n")
    set(CPACK_PROJECT_CONFIG_FILE "${QRV_CPACK_CROSS_FILE}")
endif()
include(CPack)
