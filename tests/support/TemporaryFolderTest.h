// A GoogleTest fixture base that gives each test a fresh temporary folder, deleted afterwards
// (its permissions restored first, so a test may make it read-only).
#pragma once

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <sys/stat.h>

struct TemporaryFolderTest : ::testing::Test
{
    juce::TemporaryFile tempFolder;
    juce::File folder;

    void SetUp() override
    {
        folder = tempFolder.getFile();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        folder.deleteRecursively();
    }
};
