#pragma once
#include <memory>

#include "engine/platform/device/device_service.h"
#include "engine/platform/sdk/platform_context.h"

namespace engine {

// Allow-list from content/platform/links.json ({"links": [...]}).
std::unique_ptr<DeviceService> makeSimulatedDevice(PlatformContext& ctx);

// Writes an RGBA image of one colour as a PNG; false on any failure.
bool writeSolidPng(const std::string& path, int width, int height, unsigned rgba);

}  // namespace engine
