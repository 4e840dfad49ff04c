# The standalone app: the framework's standalone window around the same processor and editor, with
# our own application class (source/standalone/) and a program name Linux users can type.
set(QRV_STANDALONE_SOURCES source/standalone/StandaloneApp.cpp source/standalone/PresetMenu.cpp)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND QRV_STANDALONE_SOURCES source/standalone/QuitOnSignal.cpp)
endif()
target_sources(QRVVocalPreamp_Standalone PRIVATE ${QRV_STANDALONE_SOURCES})
qrv_strict_warnings(${QRV_STANDALONE_SOURCES})
target_compile_definitions(QRVVocalPreamp_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
set_target_properties(QRVVocalPreamp_Standalone PROPERTIES OUTPUT_NAME qrv-vocal-preamp)

# JACK is offered beside ALSA. The framework loads libjack when the app starts, so the app neither
# links it nor needs it: without it, or without a running server, the app offers ALSA alone. Only
# the audio-device module's own source reads the setting, so it is set there alone.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set_source_files_properties("${QRV_JUCE_DIR}/modules/juce_audio_devices/juce_audio_devices.cpp"
        TARGET_DIRECTORY QRVVocalPreamp PROPERTIES COMPILE_DEFINITIONS JUCE_JACK=1)
endif()

set(QRV_STANDALONE_APP "${CMAKE_CURRENT_BINARY_DIR}/QRVVocalPreamp_artefacts/${CMAKE_BUILD_TYPE}/Standalone/qrv-vocal-preamp")
