// A flat picture of the running mission, looking down the scene's +Y (north)
// axis onto the reference body: bodies as discs, vehicles as marks with their
// names, trails and engine events. It stands where the 3D view goes until the
// renderer is wired into the frame loop.
#pragma once
#include <imgui.h>

#include "app/mission_runtime.h"

namespace tavrin::app {

void DrawSceneStandInView(ImDrawList* drawList, ImVec2 origin, ImVec2 size, const MissionRuntime& mission);

}  // namespace tavrin::app
