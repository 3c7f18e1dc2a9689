// The Export Center (tool window 11): every file the workspace can write, in one place. The engineer
// picks an output type, ticks products and exports them together; each product is an export action,
// so exporting pushes one request per ticked product and the executor asks for each file's place.
#pragma once
#include <cstdint>

namespace tavrin::workspace {

struct ToolWindowContext;
struct WorkspaceSnapshot;
struct WorkspaceUiState;

constexpr int32_t kExportKindCount = 3;

struct ExportKind {
    const char* icon;
    const char* name;
    const char* subtitle;
    const char* title;
    const char* caption;
};

enum ExportRequirement : int32_t {
    ExportRequirement_None = 0,
    ExportRequirement_Recording = 1,       // recorded telemetry
    ExportRequirement_ClosestApproach = 2, // a closest-approach result
    ExportRequirement_DatedRecording = 3,  // recorded telemetry of a mission with a start date
};

struct ExportProduct {
    int32_t kind;            // index into the export kinds
    const char* name;
    const char* fileName;    // shown only; the written name is chosen in the save dialog
    const char* description;
    int32_t action;          // WorkspaceActionId
    int32_t requirement;     // ExportRequirement
};

const ExportKind* GetExportKinds();            // kExportKindCount rows
const ExportProduct* GetExportProducts();      // kExportProductCount rows (ui_state.h), in table order

// Whether the snapshot meets a requirement, and the reason shown when it does not ("" when met): the
// Export Center offers only what the writers will write.
bool ExportRequirementMet(int32_t requirement, const WorkspaceSnapshot& snapshot);
const char* ExportRequirementReason(int32_t requirement, const WorkspaceSnapshot& snapshot);

// Counts the chosen products (of the chosen type, ticked, available); unless `countOnly`, pushes one
// request per chosen product in table order. Requests a full queue refuses still count.
int32_t ExportSelectedProducts(ToolWindowContext& context, bool countOnly);

// The three columns from the window's available content size: the preview column only from 760 px.
struct ExportColumns {
    bool wide;
    float typeWidth, productsWidth, previewWidth, height;
};
ExportColumns LayoutExportColumns(float availableWidth, float availableHeight);

void DrawExportCenter(ToolWindowContext& context);

}  // namespace tavrin::workspace
