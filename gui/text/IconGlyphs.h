#pragma once

/** Code points of the icon font's glyphs that the user interface draws, by what they
    show. Pass them to drawIconGlyph or use them as button texts with the icon typeface. */
namespace IconGlyphs
{
constexpr int heart = 0xf004;
constexpr int check = 0xf00c;
constexpr int close = 0xf00d;
constexpr int cog = 0xf013;
constexpr int arrowLeft = 0xf060;
constexpr int arrowRight = 0xf061;
constexpr int arrowUp = 0xf062;
constexpr int arrowDown = 0xf063;
constexpr int folderOpen = 0xf07c;
constexpr int twitter = 0xf099;
constexpr int facebook = 0xf09a;
constexpr int globe = 0xf0ac;
constexpr int caretDown = 0xf0d7;
constexpr int caretUp = 0xf0d8;
constexpr int question = 0xf128;
constexpr int exclamation = 0xf12a;
constexpr int trash = 0xf1f8;
constexpr int blackTie = 0xf27e;

/** Every glyph above, for code that checks or shows them all. */
constexpr int all[] = { heart,   check,    close, cog,       arrowLeft, arrowRight, arrowUp,     arrowDown, folderOpen,
                        twitter, facebook, globe, caretDown, caretUp,   question,   exclamation, trash,     blackTie };
}
