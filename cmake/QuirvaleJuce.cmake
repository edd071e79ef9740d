# All JUCE modules compiled once into one static library. The modules are linked PRIVATE and
# their definitions and include folders re-exported, so consumers do not recompile JUCE.
add_library(quirvale_juce STATIC)

target_link_libraries(quirvale_juce
    PRIVATE
        juce::juce_core
        juce::juce_cryptography
        juce::juce_data_structures
        juce::juce_events
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_audio_devices
        juce::juce_dsp
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_opengl
    PUBLIC
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        PkgConfig::VORBIS)

target_compile_definitions(quirvale_juce
    PUBLIC
        JUCE_USE_CURL=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=1
        JUCE_STANDALONE_APPLICATION=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_GUI_BASICS_INCLUDE_XHEADERS=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        JUCE_PLUGINHOST_VST3=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)

target_compile_definitions(quirvale_juce INTERFACE
    $<TARGET_PROPERTY:quirvale_juce,COMPILE_DEFINITIONS>)
target_include_directories(quirvale_juce INTERFACE
    $<TARGET_PROPERTY:quirvale_juce,INCLUDE_DIRECTORIES>)

find_package(Threads REQUIRED)
target_link_libraries(quirvale_juce PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
