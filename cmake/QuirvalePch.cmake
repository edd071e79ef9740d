# Precompiled JUCE headers for clang builds (the sanitizer builds). Every translation unit of
# ours includes JUCE's module headers, which take most of its compile time; each target
# precompiles them once with its own flags. Not for GCC: its precompiled header of these modules
# is over 300 MB, and loading it in every compilation costs about what parsing the headers does.
# AUDIO: the engine's modules (no GUI: the X11 headers that juce_gui_basics brings in define
# macros such as None and Status). GUI: everything the processor, editor and bridge include.
# TEST: GoogleTest and GoogleMock first, before X11's macros, as the test sources include them.
option(QUIRVALE_PRECOMPILE_HEADERS "Precompile the JUCE headers of each target" ON)

set(QUIRVALE_PCH_AUDIO
    <juce_core/juce_core.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_dsp/juce_dsp.h>)
set(QUIRVALE_PCH_GUI
    ${QUIRVALE_PCH_AUDIO}
    <juce_events/juce_events.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_audio_processors/juce_audio_processors.h>)

# quirvale_precompile_juce(<target> AUDIO|GUI [TEST])
function(quirvale_precompile_juce target kind)
    if(NOT QUIRVALE_PRECOMPILE_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        return()
    endif()
    set(headers)
    if("TEST" IN_LIST ARGN)
        list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    list(APPEND headers ${QUIRVALE_PCH_${kind}})
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
