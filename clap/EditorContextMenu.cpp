/*
 * Builds JUCE popup menus from the host's CLAP context menu. The host's populate call drives
 * MenuBuilder through its C builder, one add_item per item. Begin and end sub-menu items push and
 * pop a stack of menus, and each entry becomes an item whose action calls the host's perform for
 * the same target. EditorHostContext hands out a menu only when the host's extension has all four
 * functions the menus call.
 */
#include "EditorContextMenu.h"

namespace
{
juce::String labelText (const char* label)
{
    return label != nullptr ? juce::String::fromUTF8 (label) : juce::String();
}
} // namespace

//==============================================================================================
EditorContextMenu::MenuBuilder::MenuBuilder (clap_context_menu_target_t t, const ClapContextMenuHost& h)
    : host (h), target (t)
{
    // The C callbacks are captureless lambdas, so they convert to plain function pointers and find
    // this builder through ctx. The builder must stay at this address while the host uses it.
    builder.ctx = this;
    builder.add_item = [] (const clap_context_menu_builder_t* b, clap_context_menu_item_kind_t kind, const void* data)
    {
        return static_cast<MenuBuilder*> (b->ctx)->addItem (kind, data);
    };
    builder.supports = [] (const clap_context_menu_builder_t* b, clap_context_menu_item_kind_t kind)
    {
        return static_cast<const MenuBuilder*> (b->ctx)->supports (kind);
    };
}

void EditorContextMenu::MenuBuilder::addEntry (const char* label, bool enabled, bool ticked, clap_id actionId)
{
    juce::PopupMenu::Item item (labelText (label));
    // IDs count from 1 and are unique within this builder, since each entry takes the next value.
    item.itemID = ++itemCounter;
    item.isEnabled = enabled;
    item.isTicked = ticked;
    // The action captures copies of the host struct and the target rather than the builder, and
    // runs the thread check before perform.
    item.action = [h = host, t = target, actionId]
    {
        if (h.checkMainThread)
            h.checkMainThread ("context_menu.perform");
        h.menu->perform (h.host, &t, actionId);
    };
    menus.back().addItem (std::move (item));
}

bool EditorContextMenu::MenuBuilder::addItem (clap_context_menu_item_kind_t kind, const void* data)
{
    // Separator and end-of-sub-menu items carry no data. Any other kind with null data is refused
    // with false.
    if (data == nullptr && kind != CLAP_CONTEXT_MENU_ITEM_SEPARATOR && kind != CLAP_CONTEXT_MENU_ITEM_END_SUBMENU)
        return false;

    switch (kind)
    {
        case CLAP_CONTEXT_MENU_ITEM_ENTRY:
        {
            const auto& entry = *static_cast<const clap_context_menu_entry_t*> (data);
            addEntry (entry.label, entry.is_enabled, false, entry.action_id);
            break;
        }
        case CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY:
        {
            const auto& entry = *static_cast<const clap_context_menu_check_entry_t*> (data);
            addEntry (entry.label, entry.is_enabled, entry.is_checked, entry.action_id);
            break;
        }
        case CLAP_CONTEXT_MENU_ITEM_SEPARATOR:
            menus.back().addSeparator();
            break;
        case CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU:
        {
            const auto& submenu = *static_cast<const clap_context_menu_submenu_t*> (data);
            menus.emplace_back();
            openSubmenus.push_back ({ labelText (submenu.label), submenu.is_enabled });
            break;
        }
        case CLAP_CONTEXT_MENU_ITEM_END_SUBMENU:
        {
            // An end without a matching begin is ignored, so the root menu is never popped.
            if (openSubmenus.empty())
                break;
            // menus holds one more entry than openSubmenus. The finished menu is attached to its
            // parent under the label and enabled state saved at its begin.
            auto finished = std::move (menus.back());
            menus.pop_back();
            const auto info = openSubmenus.back();
            openSubmenus.pop_back();
            menus.back().addSubMenu (info.label, std::move (finished), info.enabled);
            break;
        }
        case CLAP_CONTEXT_MENU_ITEM_TITLE:
            menus.back().addSectionHeader (labelText (static_cast<const clap_context_menu_item_title_t*> (data)->title));
            break;
        // Unknown kinds are accepted and dropped, in line with supports returning true for every
        // kind.
        default:
            break;
    }
    return true;
}

//==============================================================================================
EditorContextMenu::EditorContextMenu (clap_context_menu_target_t t, ClapContextMenuHost h)
    : target (t), host (std::move (h)), builder (target, host)
{
}

juce::PopupMenu EditorContextMenu::getEquivalentPopupMenu() const
{
    if (host.checkMainThread)
        host.checkMainThread ("context_menu.populate");
    host.menu->populate (host.host, &target, builder.getClapBuilder());
    return builder.getRootMenu();
}

void EditorContextMenu::showNativeMenu (juce::Point<int> position) const
{
    if (host.checkMainThread)
        host.checkMainThread ("context_menu.can_popup");
    // popup is called only when the host says it can show a menu. Screen index 0 and the given
    // position go through unchanged.
    if (! host.menu->can_popup (host.host))
        return;
    if (host.checkMainThread)
        host.checkMainThread ("context_menu.popup");
    host.menu->popup (host.host, &target, 0, position.x, position.y);
}

//==============================================================================================
EditorHostContext::EditorHostContext (ClapContextMenuHost h, const ClapIdMap& ids)
    : host (std::move (h)), clapIdByParam (ids)
{
}

std::unique_ptr<juce::HostProvidedContextMenu> EditorHostContext::getContextMenuForParameter (const juce::AudioProcessorParameter* parameter) const
{
    if (host.menu == nullptr)
        return nullptr;
    const auto& m = *host.menu;
    if (m.populate == nullptr || m.perform == nullptr || m.can_popup == nullptr || m.popup == nullptr)
    {
        if (host.reportPartial)
            host.reportPartial ("clap_host_context_menu");
        return nullptr;
    }

    // A null parameter gets the global target. A parameter missing from the map gets a parameter
    // target with id 0.
    clap_context_menu_target_t target { CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL, 0 };
    if (parameter != nullptr)
    {
        const auto found = clapIdByParam.find (parameter);
        target = { CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, found != clapIdByParam.end() ? found->second : 0 };
    }
    return std::make_unique<EditorContextMenu> (target, host);
}
