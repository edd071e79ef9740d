if(QUIRVALE_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "QUIRVALE_BUILD_FUZZ needs clang (CXX=clang++)")
    endif()
    set(QUIRVALE_SANITIZE "address" CACHE STRING "" FORCE)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Sanitizer builds apply to every target, JUCE included, so that reports are complete.
if(QUIRVALE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(QUIRVALE_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    # Multiversioned functions' ifunc resolvers run before the ThreadSanitizer runtime is up and
    # crash in its instrumentation: build the default versions only.
    add_compile_definitions(QUIRVALE_NO_MULTIVERSIONING)
    add_link_options(-fsanitize=thread)
elseif(NOT QUIRVALE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "QUIRVALE_SANITIZE must be '', 'address' or 'thread'")
endif()
