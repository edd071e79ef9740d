// A fixture for tests of the whole window: a processor in its own temporary data folder and its
// editor, open, with the window's message boxes recorded instead of shown (problems as
// "title: message", questions as their message, the confirmed action kept for the test to run).
#pragma once

#include <gtest/gtest.h>

#include "QuirvaleProcessor.h"

#include "QuirvaleEditor.h"
#include "TemporaryDataHome.h"

class OpenWindowTest : public testing::Test
{
protected:
    OpenWindowTest() { open(); }
    ~OpenWindowTest() override { close(); }

    void open()
    {
        editor.reset (dynamic_cast<QuirvaleEditor*> (processor.createEditor()));
        w = editor != nullptr ? editor->getPluginWindow() : nullptr;

        if (w != nullptr)
        {
            w->reportProblem = [this] (const juce::String& title, const juce::String& message)
            { problems.add (title + ": " + message); };
            w->askToConfirm = [this] (const juce::String&, const juce::String& message, std::function<void()> action)
            {
                questions.add (message);
                pendingConfirmation = std::move (action);
            };
        }
    }

    void close()
    {
        editor.reset();
        w = nullptr;
    }

    TemporaryDataHome dataHome;
    QuirvaleProcessor processor;
    std::unique_ptr<QuirvaleEditor> editor;
    QuirvalePluginWindow* w = nullptr;
    juce::StringArray problems, questions;
    std::function<void()> pendingConfirmation;
};
