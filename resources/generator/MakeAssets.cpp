// Draws the program's own images into the given Assets folder:
//   z9_make_assets <path to resources/Assets>
// The images are committed; run this again only when a picture changes.

#include "gui/JuceGuiIncludes.h"
#include "editor/PanelLayout.h"

namespace
{
    const juce::Colour brandOrange (0xffff8c1a);
    const juce::Colour brandBlue (0xff3a7bd5);
    const juce::Colour bodyDark (0xff26292e);

    /** The maker's mark: a bold "V" cut from two strokes. */
    juce::Path markPath (juce::Rectangle<float> r)
    {
        juce::Path p;
        p.startNewSubPath (r.getX(), r.getY());
        p.lineTo (r.getX() + r.getWidth() * 0.28f, r.getY());
        p.lineTo (r.getCentreX(), r.getBottom() - r.getHeight() * 0.35f);
        p.lineTo (r.getRight() - r.getWidth() * 0.28f, r.getY());
        p.lineTo (r.getRight(), r.getY());
        p.lineTo (r.getCentreX() + r.getWidth() * 0.1f, r.getBottom());
        p.lineTo (r.getCentreX() - r.getWidth() * 0.1f, r.getBottom());
        p.closeSubPath();
        return p;
    }

    juce::Image logo()
    {
        juce::Image image (juce::Image::ARGB, 240, 80, true);
        juce::Graphics g (image);

        g.setColour (brandOrange);
        g.fillPath (markPath ({ 8.0f, 14.0f, 56.0f, 52.0f }));

        g.setColour (brandBlue);
        g.setFont (juce::Font (46.0f, juce::Font::bold));
        g.drawText ("VORLIX", juce::Rectangle<int> (70, 10, 168, 60), juce::Justification::centredLeft, false);
        return image;
    }

    /** A control surface seen from above: body, faders, knobs and pads. */
    juce::Image surface (bool xModel)
    {
        juce::Image image (juce::Image::ARGB, 160, 40, true);
        juce::Graphics g (image);

        g.setColour (bodyDark);
        g.fillRoundedRectangle (1.0f, 2.0f, 158.0f, 36.0f, 5.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (1.0f, 2.0f, 158.0f, 36.0f, 5.0f, 1.0f);

        const auto accent = xModel ? brandBlue : brandOrange;
        const int faders = xModel ? 9 : 8;

        for (int i = 0; i < faders; ++i)
        {
            const auto x = 8.0f + (float) i * 9.0f;
            g.setColour (juce::Colour (0xff101214));
            g.fillRect (x + 2.5f, 16.0f, 2.0f, 18.0f);
            g.setColour (juce::Colours::lightgrey);
            g.fillRect (x, 20.0f + (float) ((i * 5) % 11), 7.0f, 3.0f);
            g.setColour (accent);
            g.fillEllipse (x, 6.0f, 7.0f, 7.0f);
        }

        const int columns = xModel ? 6 : 8;
        const auto padArea = juce::Rectangle<float> (92.0f, 7.0f, 62.0f, 26.0f);
        const auto padW = padArea.getWidth() / (float) columns;

        for (int row = 0; row < 2; ++row)
            for (int c = 0; c < columns; ++c)
            {
                auto pad = juce::Rectangle<float> (padArea.getX() + (float) c * padW, padArea.getY() + (float) row * 13.0f,
                                                   padW, 13.0f).reduced (1.0f);
                g.setColour ((row + c) % 3 == 0 ? accent : juce::Colour (0xff5a5f66));
                g.fillRoundedRectangle (pad, 1.5f);
            }

        return image;
    }

    /** A knob seen from above inside its hot spot: a scale of dots around a
        light cap with its shadow, and a dark pointer line at angle (radians,
        0 pointing up, clockwise). */
    void drawKnob (juce::Graphics& g, juce::Rectangle<float> spot, float angle)
    {
        const auto c = spot.getCentre();
        const auto capRadius = spot.getWidth() * 0.4f;

        g.setColour (juce::Colour (0xff5c6168));

        for (int i = 0; i <= 10; ++i)
        {
            const auto a = juce::degreesToRadians (-135.0f + 27.0f * (float) i);
            const auto dot = c.getPointOnCircumference (capRadius + 3.5f, a);
            g.fillEllipse (juce::Rectangle<float> (2.0f, 2.0f).withCentre (dot));
        }

        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillEllipse (juce::Rectangle<float> (capRadius * 2.0f + 2.0f, capRadius * 2.0f + 2.0f).withCentre (c.translated (1.0f, 2.0f)));

        const auto cap = juce::Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (c);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd6d9de), c.x - capRadius * 0.4f, c.y - capRadius * 0.5f,
                                                 juce::Colour (0xff8e939a), c.x + capRadius * 0.7f, c.y + capRadius, true));
        g.fillEllipse (cap);

        g.setColour (juce::Colour (0xff2c2f33));
        g.drawLine (juce::Line<float> (c.getPointOnCircumference (capRadius * 0.15f, angle),
                                       c.getPointOnCircumference (capRadius * 0.85f, angle)), 3.0f);
    }

    /** A fader seen from above inside its hot spot: a dark slot down its
        middle between two scales, and a light cap with a centre line at
        position (0 at the top, 1 at the bottom of its travel). */
    void drawFader (juce::Graphics& g, juce::Rectangle<float> spot, float position)
    {
        const auto cx = spot.getCentreX();
        const auto slot = juce::Rectangle<float> (cx - 2.5f, spot.getY() + 6.0f, 5.0f, spot.getHeight() - 12.0f);

        g.setColour (juce::Colour (0xff5c6168));

        for (int i = 0; i <= 8; ++i)
        {
            const auto y = slot.getY() + 2.0f + (slot.getHeight() - 4.0f) * (float) i / 8.0f;
            const auto tick = i % 4 == 0 ? 7.0f : 4.0f;
            g.drawLine (cx - 8.0f - tick, y, cx - 8.0f, y, 1.0f);
            g.drawLine (cx + 8.0f, y, cx + 8.0f + tick, y, 1.0f);
        }

        g.setColour (juce::Colour (0xff050506));
        g.fillRoundedRectangle (slot, 2.0f);

        const auto capHeight = 14.0f;
        const auto capY = slot.getY() + (slot.getHeight() - capHeight) * position;
        const auto cap = juce::Rectangle<float> (cx - 14.0f, capY, 28.0f, capHeight);

        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRoundedRectangle (cap.translated (1.0f, 2.0f), 2.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe2e4e8), cx, cap.getY(),
                                                 juce::Colour (0xffa4a8ae), cx, cap.getBottom(), false));
        g.fillRoundedRectangle (cap, 2.0f);

        g.setColour (juce::Colour (0xff3a3d42));
        g.fillRect (cap.withSizeKeepingCentre (cap.getWidth() - 4.0f, 2.0f));
    }

    /** The general settings section's panel, drawn at the section's size so
        that it covers the section pixel for pixel: the surface's eight knobs
        and eight faders, each under the hot spot that the section puts over
        it (PanelLayout), on a dark plate with a recess for each band. */
    juce::Image panelBackground()
    {
        using namespace NsZ9m;
        const auto w = PanelLayout::sectionWidth, h = PanelLayout::sectionHeight;

        juce::Image image (juce::Image::RGB, w, h, true);
        juce::Graphics g (image);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b4048), 0.0f, 0.0f,
                                                 juce::Colour (0xff23262b), 0.0f, (float) h, false));
        g.fillAll();

        g.setColour (brandOrange.withAlpha (0.35f));
        g.fillRect (0, 0, w, 4);

        // The recesses of the knob band and the fader band, around the strips.
        const auto stripsLeft = (float) PanelLayout::knobBounds (0).getX() - 9.0f;
        const auto stripsRight = (float) PanelLayout::knobBounds (PanelLayout::numStrips - 1).getRight() + 9.0f;
        const auto knobTop = (float) PanelLayout::knobTop;
        const auto faderTop = (float) PanelLayout::faderTop;

        for (auto band : { juce::Rectangle<float> (stripsLeft, knobTop - 28.0f, stripsRight - stripsLeft, 98.0f),
                           juce::Rectangle<float> (stripsLeft, faderTop - 28.0f, stripsRight - stripsLeft, 140.0f) })
        {
            g.setColour (juce::Colours::black.withAlpha (0.18f));
            g.fillRoundedRectangle (band, 8.0f);
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.drawRoundedRectangle (band, 8.0f, 1.0f);
        }

        for (int i = 0; i < PanelLayout::numStrips; ++i)
        {
            // Knobs and caps stand where a session left them, not all alike.
            const auto turn = (float) ((i * 3) % PanelLayout::numStrips) / (float) (PanelLayout::numStrips - 1);
            drawKnob (g, PanelLayout::knobBounds (i).toFloat(), juce::degreesToRadians (-135.0f + 270.0f * turn));
            drawFader (g, PanelLayout::faderBounds (i).toFloat(), 0.2f + 0.6f * (1.0f - turn));
        }

        return image;
    }

    juce::Image trayIcon (bool templateImage)
    {
        juce::Image image (juce::Image::ARGB, 256, 256, true);
        juce::Graphics g (image);

        if (templateImage)
        {
            g.setColour (juce::Colours::black);
        }
        else
        {
            g.setColour (brandOrange);
            g.fillRoundedRectangle (8.0f, 8.0f, 240.0f, 240.0f, 48.0f);
            g.setColour (juce::Colours::white);
        }

        g.fillPath (markPath ({ 48.0f, 60.0f, 160.0f, 140.0f }));
        return image;
    }

    bool write (const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();

        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        if (file.hasFileExtension ("jpg"))
        {
            juce::JPEGImageFormat jpeg;
            jpeg.setQuality (0.9f);
            return jpeg.writeImageToStream (image, out);
        }

        juce::PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: z9_make_assets <path to resources/Assets>\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::File assets (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    const std::pair<const char*, juce::Image> images[] =
    {
        { "Vorlix Logo.png",              logo() },
        { "z9-m.png",                     surface (false) },
        { "z9-x.png",                     surface (true) },
        { "bkg/Z9-M.jpg",                 panelBackground() },
        { "Vorlix-big256.png",            trayIcon (false) },
        { "Vorlix-big256-template.png",   trayIcon (true) },
    };

    for (auto& [name, image] : images)
    {
        if (! write (image, assets.getChildFile (name)))
        {
            std::fprintf (stderr, "could not write %s\n", name);
            return 1;
        }
    }

    return 0;
}
