#!/usr/bin/python3
"""The shared style sheets in the engine the product ships: computed styles in WebKitGTK.

Usage (under xvfb-run -a dbus-run-session --): style_test.py FONTS_DIR
"""

import re
import sys
import unittest

from style_page import StylePage

FONTS = sys.argv.pop(1) if len(sys.argv) > 1 else None
page = None

LIGHT_PAPER = (247, 244, 237)
DARK_PAPER = (34, 39, 32)


def setUpModule():
    global page
    page = StylePage(FONTS)


def tearDownModule():
    StylePage.system()


def rgb(text):
    """A computed colour as 0-255 channels: rgb()/rgba() or color(srgb ...)."""
    srgb = re.fullmatch(r"color\(srgb ([\d.e-]+) ([\d.e-]+) ([\d.e-]+)(?: / [\d.]+)?\)", text)
    if srgb:
        return tuple(round(float(c) * 255) for c in srgb.groups())
    plain = re.fullmatch(r"rgba?\((\d+), (\d+), (\d+)(?:, [\d.]+)?\)", text)
    if plain:
        return tuple(int(c) for c in plain.groups())
    raise ValueError(text)


def mix(a, b, share):
    return tuple(round(x * share + y * (1 - share)) for x, y in zip(a, b))


def seconds(text):
    """The first duration of a computed transition or animation duration list."""
    first = text.split(",")[0].strip()
    return float(first[:-2]) / 1000 if first.endswith("ms") else float(first[:-1])


ROOT = "const root = getComputedStyle(document.documentElement);"


class Palette(unittest.TestCase):
    def test_root_attribute_and_system_scheme_choose_the_palette(self):
        # (system dark, data-theme or none, paper)
        cases = [
            (False, None, LIGHT_PAPER),
            (True, None, DARK_PAPER),
            (True, "light", LIGHT_PAPER),
            (False, "dark", DARK_PAPER),
            (True, "dark", DARK_PAPER),
            (True, "sepia", DARK_PAPER),
            (False, "sepia", LIGHT_PAPER),
        ]
        for system_dark, theme, paper in cases:
            with self.subTest(system_dark=system_dark, theme=theme):
                StylePage.system(dark=system_dark)
                page.open("" if theme is None else f"theme={theme}")
                background, scheme = page.evaluate(f"{ROOT} return [root.backgroundColor, root.colorScheme]")
                self.assertEqual(rgb(background), paper)
                self.assertEqual(scheme, "dark" if paper == DARK_PAPER else "light")
        StylePage.system()

    def test_derived_colours_follow_the_palette(self):
        # --fill-tint is 18 % teal into the raised paper of the palette in force.
        palettes = {
            "light": ((0x71, 0x93, 0x8F), (0xFC, 0xFA, 0xF5)),
            "dark": ((0x7F, 0xA5, 0xA0), (0x2C, 0x32, 0x2A)),
        }
        for theme, (teal, raised) in palettes.items():
            with self.subTest(theme):
                page.open(f"theme={theme}")
                tint = page.evaluate(
                    "const probe = document.createElement('div');"
                    "probe.style.background = 'var(--fill-tint)'; document.body.append(probe);"
                    "return getComputedStyle(probe).backgroundColor"
                )
                for got, want in zip(rgb(tint), mix(teal, raised, 0.18)):
                    self.assertAlmostEqual(got, want, delta=1)


class Fonts(unittest.TestCase):
    def test_font_theme_sets_the_three_stacks_and_unknown_themes_keep_the_default(self):
        cases = [
            (None, '"Tallora Serif"', '"Tallora Sans"'),
            ("veloma", '"Tallora Serif"', '"Tallora Sans"'),
            ("retro-lcd", '"DSEG7 Tallora"', '"IBM Plex Sans Tallora"'),
            ("technical-plex", '"IBM Plex Mono Tallora"', '"IBM Plex Sans Tallora"'),
            ("comic", '"Tallora Serif"', '"Tallora Sans"'),
        ]
        for theme, display, ui in cases:
            with self.subTest(theme):
                page.open("" if theme is None else f"font={theme}")
                stacks = page.evaluate(
                    f"{ROOT} return ['--font-display', '--font-ui'].map((name) => root.getPropertyValue(name).trim())"
                    ".concat(root.fontFamily)"
                )
                self.assertTrue(stacks[0].startswith(display), stacks[0])
                self.assertTrue(stacks[1].startswith(ui), stacks[1])
                self.assertTrue(stacks[2].startswith(ui), "the root's own font is the interface stack")

    def test_every_embedded_face_loads(self):
        page.open("")
        families = ["Tallora Serif", "Tallora Sans", "DSEG7 Tallora", "IBM Plex Sans Tallora", "IBM Plex Mono Tallora"]
        loaded = page.evaluate(
            f"const families = {families!r};"
            "return Promise.all(families.map((f) => document.fonts.load(`16px \"${f}\"`, '12').then((faces) => faces.length)))"
        )
        self.assertEqual(loaded, [1] * len(families))
        self.assertEqual(page.evaluate(f"{ROOT} return root.fontSynthesis ?? root.getPropertyValue('font-synthesis')"), "none")

    def test_the_preview_tile_of_the_theme_in_force_is_selected(self):
        for theme in ("veloma", "retro-lcd", "technical-plex"):
            with self.subTest(theme):
                page.open(f"theme=light&font={theme}")
                selected = page.evaluate(
                    "const teal = getComputedStyle(document.documentElement).getPropertyValue('--teal').trim();"
                    "return [...document.querySelectorAll('[data-font-preview]')]"
                    ".filter((tile) => getComputedStyle(tile).boxShadow.includes('inset'))"
                    ".map((tile) => tile.dataset.fontPreview)"
                )
                self.assertEqual(selected, [theme])


class Motion(unittest.TestCase):
    BUTTON_AND_GLOW = (
        "const button = document.querySelector('.button');"
        "const key = document.querySelector('.key');"
        "return [getComputedStyle(button).transitionDuration, getComputedStyle(key, '::before').display,"
        " getComputedStyle(button).animationName]"
    )

    def test_motion_preference_and_system_setting(self):
        # (data-motion, system animations on, transitions reduced, glow shown)
        cases = [
            (None, True, False, True),
            ("system", True, False, True),
            ("reduce", True, True, True),
            ("full", True, False, True),
            (None, False, True, False),
            ("system", False, True, False),
            ("reduce", False, True, False),
            # "full" keeps every transition, but the pressed-key glow follows the system alone.
            ("full", False, False, False),
        ]
        for motion, animations, reduced, glow in cases:
            with self.subTest(motion=motion, animations=animations):
                StylePage.system(animations=animations)
                page.open("" if motion is None else f"motion={motion}")
                duration, glow_display, _ = page.evaluate(self.BUTTON_AND_GLOW)
                if reduced:
                    self.assertLess(seconds(duration), 0.001)
                else:
                    self.assertAlmostEqual(seconds(duration), 0.14)
                self.assertEqual(glow_display != "none", glow)
        StylePage.system()

    def test_booting_guard_stops_every_transition_until_it_goes(self):
        page.open("booting=true&motion=full")
        guarded = page.evaluate(
            "const button = document.querySelector('.button');"
            "const before = [getComputedStyle(button).transitionDuration,"
            " getComputedStyle(document.querySelector('.key'), '::before').transitionProperty];"
            "document.documentElement.removeAttribute('data-booting');"
            "return before.concat(getComputedStyle(button).transitionDuration)"
        )
        self.assertEqual(guarded[0], "0s")
        self.assertEqual(guarded[1], "none")
        self.assertAlmostEqual(seconds(guarded[2]), 0.14)


class Sizes(unittest.TestCase):
    def test_control_size_follows_the_window_height(self):
        for height, control in [(900, "44px"), (851, "44px"), (850, "40px"), (701, "40px"), (700, "36px"),
                                (650, "36px"), (601, "36px"), (600, "32px"), (520, "32px")]:
            with self.subTest(height=height):
                page.open("", 1180, height)
                self.assertEqual(page.evaluate(f"{ROOT} return root.getPropertyValue('--control-min').trim()"), control)

    def test_compact_density_tightens_spacing_inside_its_element_only(self):
        page.open("")
        spacing = page.evaluate(
            "const names = ['--space-3', '--space-4', '--space-5', '--space-6'];"
            "const read = (el) => names.map((n) => getComputedStyle(el).getPropertyValue(n).trim());"
            "const shell = document.createElement('div'); shell.dataset.density = 'compact';"
            "const inner = document.createElement('p'); shell.append(inner); document.body.append(shell);"
            "const comfortable = document.createElement('div'); comfortable.dataset.density = 'comfortable';"
            "document.body.append(comfortable);"
            "return [read(inner), read(document.body), read(comfortable)]"
        )
        self.assertEqual(spacing[0], ["12px", "12px", "16px", "22px"])
        self.assertEqual(spacing[1], ["12px", "16px", "20px", "28px"])
        self.assertEqual(spacing[2], spacing[1])

    def test_large_display_enlarges_the_result_in_its_card(self):
        page.open("")
        sizes = page.evaluate(
            "const card = (large) => { const box = document.createElement('div');"
            " box.style.cssText = 'container-type: size; height: 200px; width: 600px';"
            " if (large) box.dataset.largeDisplay = 'true';"
            " const result = document.createElement('output'); result.style.fontSize = 'var(--result-size)';"
            " box.append(result); document.body.append(box); return getComputedStyle(result).fontSize; };"
            "return [card(false), card(true)]"
        )
        # 60 % and 68 % of the card's 200px.
        self.assertEqual(sizes, ["120px", "136px"])


class Platform(unittest.TestCase):
    PRESS = (
        "const press = document.querySelector('.button[data-press]'); press.dataset.rippling = '';"
        "const track = document.querySelector('.switch-track');"
        "return [getComputedStyle(press, '::before').content, getComputedStyle(press, '::after').animationName,"
        " track.getBoundingClientRect().width]"
    )

    def test_press_feedback_and_switch_by_platform(self):
        # (data-os, state layer, ripple animation, switch track width)
        cases = [
            (None, True, "press-ripple", 52),
            ("linux", True, "press-ripple", 52),
            ("windows", True, "press-ripple", 52),
            ("macos", False, "none", 51),
            ("ios", False, "none", 51),
        ]
        for os, layer, ripple, track in cases:
            with self.subTest(os):
                page.open("motion=full" + ("" if os is None else f"&os={os}"))
                content, animation, width = page.evaluate(self.PRESS)
                self.assertEqual(content != "none", layer)
                self.assertEqual(animation, ripple)
                self.assertEqual(width, track)

    def test_reduced_motion_hides_the_ripple(self):
        page.open("motion=reduce&os=linux")
        visibility = page.evaluate(
            "const press = document.querySelector('.button[data-press]'); press.dataset.rippling = '';"
            "return getComputedStyle(press, '::after').visibility"
        )
        self.assertEqual(visibility, "hidden")


class Components(unittest.TestCase):
    # Transitions off: this is about where the thumb ends up, read straight after the change.
    THUMB = (
        "const segment = document.querySelector('.veloma-segment');"
        "const thumb = segment.querySelector('.segment-thumb'); thumb.style.transition = 'none';"
        "segment.style.setProperty('--active', '2');"
        "segment.querySelectorAll('.segment-option').forEach((o, i) => o.setAttribute('aria-checked', i === 2));"
        "const box = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };"
        "return [box(thumb), box(segment.querySelectorAll('.segment-option')[2])]"
    )

    def test_segment_thumb_covers_the_checked_option_across_and_stacked(self):
        for width, height in [(1180, 860), (320, 520)]:
            with self.subTest(width=width):
                page.open("", width, height)
                thumb, option = page.evaluate(self.THUMB)
                for got, want in zip(thumb, option):
                    self.assertAlmostEqual(got, want, delta=1.5)

    def test_scroll_bars_are_drawn_ten_pixels_wide(self):
        page.open("")
        sides = page.evaluate(
            "const s = document.querySelector('.scroller'); const style = getComputedStyle(s);"
            "return s.offsetWidth - s.clientWidth - parseFloat(style.borderLeftWidth) - parseFloat(style.borderRightWidth)"
        )
        self.assertEqual(sides, 10)

    def test_skip_link_shows_only_with_focus(self):
        page.open("")
        opacity = page.evaluate(
            "const link = document.querySelector('.skip-link'); const before = getComputedStyle(link).opacity;"
            "link.focus(); return [before, getComputedStyle(link).opacity]"
        )
        self.assertEqual(opacity, ["0", "1"])

    def test_widget_card_is_translucent_over_a_transparent_page(self):
        page.open("widget&theme=light")
        looks = page.evaluate(
            "document.body.classList.add('widget-body');"
            "const card = document.createElement('div'); card.className = 'widget-card'; document.body.append(card);"
            "const style = getComputedStyle(card);"
            "return [getComputedStyle(document.documentElement).backgroundColor,"
            " getComputedStyle(document.body).backgroundColor, style.backgroundColor,"
            " style.backdropFilter || style.webkitBackdropFilter, style.borderTopLeftRadius]"
        )
        self.assertEqual(looks[0], "rgba(0, 0, 0, 0)")
        self.assertEqual(looks[1], "rgba(0, 0, 0, 0)")
        self.assertRegex(looks[2], r"/ 0\.84\)$|, 0\.84\)$")
        self.assertEqual(looks[3], "blur(24px) saturate(1.8)")
        self.assertEqual(looks[4], "28px")


if __name__ == "__main__":
    unittest.main()
