// The editor's way to the host's CLAP context menu. EditorHostContext is what the editor gets
// from getHostContext(); for a parameter (or none, for the global menu) it makes an
// EditorContextMenu, which turns the host's menu into a juce::PopupMenu whose items call the
// host's `perform`, or asks the host to show its own menu.
//
// Threads: [message] only. Ownership: the editor wrapper owns the host context; the editor owns
// each menu it asks for. Menu items copy what they need, so they stay safe after their menu.
#pragma once

#include "ClapExtensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <unordered_map>
#include <vector>

// What the menus need of the host and of the plug-in's reporting.
struct ClapContextMenuHost
{
    const clap_host_t* host = nullptr;
    const clap_host_context_menu_t* menu = nullptr;
    std::function<void (const char* hostMethod)> checkMainThread;
    std::function<void (const char* extensionName)> reportPartial;
};

class EditorContextMenu final : public juce::HostProvidedContextMenu
{
public:
    EditorContextMenu (clap_context_menu_target_t target, ClapContextMenuHost host);

    // Asks the host to fill the menu; every call adds the host's items once more.
    juce::PopupMenu getEquivalentPopupMenu() const override;
    void showNativeMenu (juce::Point<int> position) const override;

    // Receives the host's items through the C builder.
    class MenuBuilder
    {
    public:
        MenuBuilder (clap_context_menu_target_t target, const ClapContextMenuHost& host);

        const clap_context_menu_builder_t* getClapBuilder() const noexcept { return &builder; }
        const juce::PopupMenu& getRootMenu() const noexcept { return menus.front(); }

        bool addItem (clap_context_menu_item_kind_t kind, const void* data);
        bool supports (clap_context_menu_item_kind_t) const noexcept { return true; }

    private:
        void addEntry (const char* label, bool enabled, bool ticked, clap_id actionId);

        struct Submenu
        {
            juce::String label;
            bool enabled;
        };

        clap_context_menu_builder_t builder;
        std::vector<juce::PopupMenu> menus { 1 };   // the root, then every open sub-menu
        std::vector<Submenu> openSubmenus;
        int itemCounter = 0;
        const ClapContextMenuHost& host;
        clap_context_menu_target_t target;
    };

private:
    clap_context_menu_target_t target;
    ClapContextMenuHost host;
    mutable MenuBuilder builder;
};

class EditorHostContext final : public juce::AudioProcessorEditorHostContext
{
public:
    using ClapIdMap = std::unordered_map<const juce::AudioProcessorParameter*, clap_id>;

    EditorHostContext (ClapContextMenuHost host, const ClapIdMap& clapIdByParam);

    // Null when the host offers no complete context menu.
    std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter* parameter) const override;

private:
    ClapContextMenuHost host;
    const ClapIdMap& clapIdByParam;
};
