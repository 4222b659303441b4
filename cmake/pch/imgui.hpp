// Dear ImGui for the precompiled headers, included the way src/ui/tk/geom.hpp
// includes it (with ImVec2's arithmetic operators), so that the precompiled
// copy and a file's own include agree.
#pragma once
#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include <imgui.h>
#include <imgui_internal.h>
