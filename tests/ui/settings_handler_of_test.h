// Shared by the settings file's tests and benchmark: a settings handler of their own, so a section of
// the program's own kind can be read and written without the program's handlers.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

namespace tavrin::ui::testing {

// Adds a handler of "[<typeName>][...]" sections to the current context; `typeName` must outlive it.
inline void AddSettingsHandlerOfTest(const char* typeName, decltype(ImGuiSettingsHandler::ReadOpenFn) open,
                                     decltype(ImGuiSettingsHandler::ReadLineFn) readLine,
                                     decltype(ImGuiSettingsHandler::WriteAllFn) writeAll) {
    ImGuiSettingsHandler handler;
    handler.TypeName = typeName;
    handler.TypeHash = ImHashStr(typeName);
    handler.ReadOpenFn = open;
    handler.ReadLineFn = readLine;
    handler.WriteAllFn = writeAll;
    ImGui::AddSettingsHandler(&handler);
}

}  // namespace tavrin::ui::testing
