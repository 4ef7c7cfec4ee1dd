// The theme engine: loads the visual-styles library, answers whether visual styles are in force,
// and hands out a small palette that follows the current style and colour scheme.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vk::theming {

class ThemeEngine {
  public:
    std::uint8_t LUNACOLORS = 0;
    std::uint8_t HASLIB = 0;
    std::unique_ptr<std::recursive_mutex> CRIT;

    // Creates the lock and loads the library once (every entry point found: HASLIB = 1).
    void Construct();
    // Frees the library and forgets its entry points, so that a later Construct loads it again.
    void Destroy();

    bool ThemesActive();
    // Palette slot 1-30; 0 outside.
    COLORREF GetColor(std::int32_t slot);
    COLORREF SystemColor(int index);
    COLORREF MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Weight in per cent below 100, in per mille from 100 up.
    COLORREF BlendColor(COLORREF first, COLORREF second, std::int32_t weight);
    // The current style's file name and colour-scheme name in the ANSI code page (255 characters at
    // most, in buffers of 256 bytes); empty when no style is in force.
    void GetThemeNames(char fileName[256], char colorName[256]);
};

// The program's one engine.
ThemeEngine& Engine();

// The library the engine loads: "uxtheme.dll" unless a test names another (a missing one, or a
// library short of an entry point). Takes effect at the next Construct.
void SetLibraryName(std::string name);
const std::string& LibraryName();

}  // namespace vk::theming
