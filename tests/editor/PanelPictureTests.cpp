#include "tests/editor/EditorFixture.h"
#include "editor/EditorState.h"
#include "editor/PanelLayout.h"
#include <gtest/gtest.h>
#include <deque>
#include <map>

using namespace NsZ9m;

/*  The committed panel picture (resources/Assets/bkg/Z9-M.jpg) measured
    against the general settings section that draws it: the knobs and faders
    that a user sees on it must lie under the invisible hot spots of controls
    116 to 123 and 136 to 143.

    A pixel counts as "light" above brightness 120 (the knob caps, the fader
    caps), as "dark" below 20 (the fader slots); the plate and its markings
    lie in between. A part is a connected group of at least 8 such pixels:
    the JPEG coding leaves a stray pixel here and there beside a sharp edge.
*/

namespace
{
    constexpr int lightAbove = 120, darkBelow = 20, smallestPart = 8;

    int brightness (juce::Colour c)
    {
        return (299 * c.getRed() + 587 * c.getGreen() + 114 * c.getBlue()) / 1000;
    }

    /** A 4-connected group of pixels that pass a test. */
    struct Blob
    {
        juce::Rectangle<int> bounds;
        int pixels = 0;
    };

    std::vector<Blob> findBlobs (const juce::Image& image, const std::function<bool (int)>& passes)
    {
        const auto w = image.getWidth(), h = image.getHeight();
        std::vector<char> seen ((size_t) (w * h), 0);
        std::vector<Blob> blobs;

        for (int y0 = 0; y0 < h; ++y0)
            for (int x0 = 0; x0 < w; ++x0)
            {
                if (seen[(size_t) (y0 * w + x0)] || ! passes (brightness (image.getPixelAt (x0, y0))))
                    continue;

                Blob blob;
                int left = x0, right = x0, top = y0, bottom = y0;
                std::deque<juce::Point<int>> queue { { x0, y0 } };
                seen[(size_t) (y0 * w + x0)] = 1;

                while (! queue.empty())
                {
                    const auto p = queue.front();
                    queue.pop_front();
                    ++blob.pixels;
                    left = juce::jmin (left, p.x);  right = juce::jmax (right, p.x);
                    top = juce::jmin (top, p.y);    bottom = juce::jmax (bottom, p.y);

                    for (auto n : { p.translated (1, 0), p.translated (-1, 0), p.translated (0, 1), p.translated (0, -1) })
                        if (juce::isPositiveAndBelow (n.x, w) && juce::isPositiveAndBelow (n.y, h)
                             && ! seen[(size_t) (n.y * w + n.x)] && passes (brightness (image.getPixelAt (n.x, n.y))))
                        {
                            seen[(size_t) (n.y * w + n.x)] = 1;
                            queue.push_back (n);
                        }
                }

                blob.bounds = juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);

                if (blob.pixels >= smallestPart)
                    blobs.push_back (blob);
            }

        return blobs;
    }

    class PanelPictureTest : public z9test::EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            picture = readPicture (sourceAsset (EditorAssets::panelBackground));
            ASSERT_TRUE (picture.isValid()) << "the committed panel picture cannot be read";

            showPage();
            section = &page->getMixerSection();

            for (int i = 0; i < PanelLayout::numStrips; ++i)
            {
                knobSpots.add (inPicture (section->getKnobButton (i).getBounds()));
                faderSpots.add (inPicture (section->getFaderButton (i).getBounds()));
            }
        }

        /** A rectangle of the section where the section draws it on the
            picture, which it stretches over its whole bounds. */
        juce::Rectangle<int> inPicture (juce::Rectangle<int> r) const
        {
            const auto sx = (double) picture.getWidth() / section->getWidth();
            const auto sy = (double) picture.getHeight() / section->getHeight();
            return r.toDouble().transformedBy (juce::AffineTransform::scale ((float) sx, (float) sy)).getSmallestIntegerContainer();
        }

        /** The hot spot that holds the whole rectangle, or -1; knobs are 0 to 7,
            faders 8 to 15. */
        int spotHolding (juce::Rectangle<int> r) const
        {
            for (int i = 0; i < PanelLayout::numStrips; ++i)
            {
                if (knobSpots[i].contains (r))   return i;
                if (faderSpots[i].contains (r))  return PanelLayout::numStrips + i;
            }

            return -1;
        }

        juce::Image picture;
        MixerSection* section = nullptr;
        juce::Array<juce::Rectangle<int>> knobSpots, faderSpots;
    };
}

TEST_F (PanelPictureTest, ThePictureCoversTheSectionPixelForPixel)
{
    // Drawn at the section's size, the picture is not stretched: a knob
    // drawn under its hot spot stays there.
    EXPECT_EQ (picture.getWidth(), section->getWidth());
    EXPECT_EQ (picture.getHeight(), section->getHeight());
    EXPECT_EQ (section->getWidth(), PanelLayout::sectionWidth);
    EXPECT_EQ (section->getHeight(), PanelLayout::sectionHeight);

    for (int i = 0; i < PanelLayout::numStrips; ++i)
    {
        EXPECT_EQ (section->getKnobButton (i).getBounds(), PanelLayout::knobBounds (i)) << i;
        EXPECT_EQ (section->getFaderButton (i).getBounds(), PanelLayout::faderBounds (i)) << i;
    }
}

TEST_F (PanelPictureTest, EveryLightPartIsAKnobCapOrAFaderCapUnderItsHotSpot)
{
    std::map<int, std::vector<Blob>> capsBySpot;

    for (auto& blob : findBlobs (picture, [] (int b) { return b > lightAbove; }))
    {
        const auto spot = spotHolding (blob.bounds);
        EXPECT_GE (spot, 0) << "a light part outside every knob and fader: " << blob.bounds.toString();
        capsBySpot[spot].push_back (blob);
    }

    for (int k = 0; k < PanelLayout::numStrips; ++k)
    {
        SCOPED_TRACE ("knob " + std::to_string (116 + k));
        const auto spot = knobSpots[k];
        ASSERT_EQ (capsBySpot[k].size(), 1u);
        const auto cap = capsBySpot[k].front();

        // A round cap, centred in the hot spot, filling most of it.
        EXPECT_LE (std::abs (cap.bounds.getCentreX() - spot.getCentreX()), 2);
        EXPECT_LE (std::abs (cap.bounds.getCentreY() - spot.getCentreY()), 2);
        EXPECT_GE (cap.bounds.getWidth(), spot.getWidth() * 6 / 10);
        EXPECT_LE (std::abs (cap.bounds.getWidth() - cap.bounds.getHeight()), 2);

        // A disc fills about pi / 4 of its square; a square cap or a ring would not.
        const auto fill = cap.pixels / (double) (cap.bounds.getWidth() * cap.bounds.getHeight());
        EXPECT_GT (fill, 0.6);
        EXPECT_LT (fill, 0.85);

        // The pointer: a dark line from near the middle towards the rim.
        const auto centre = cap.bounds.getCentre().toDouble();
        const auto radius = cap.bounds.getWidth() * 0.4;
        int pointerPixels = 0;
        juce::Point<double> sum;

        for (int y = cap.bounds.getY(); y < cap.bounds.getBottom(); ++y)
            for (int x = cap.bounds.getX(); x < cap.bounds.getRight(); ++x)
                if (juce::Point<double> (x + 0.5, y + 0.5).getDistanceFrom (centre) < radius
                     && brightness (picture.getPixelAt (x, y)) < 80)
                {
                    ++pointerPixels;
                    sum += { x + 0.5, y + 0.5 };
                }

        ASSERT_GE (pointerPixels, 10);
        EXPECT_GE ((sum / (double) pointerPixels).getDistanceFrom (centre), radius * 0.25);
    }

    for (int p = 0; p < PanelLayout::numStrips; ++p)
    {
        SCOPED_TRACE ("fader " + std::to_string (136 + p));
        const auto spot = faderSpots[p];
        ASSERT_EQ (capsBySpot[PanelLayout::numStrips + p].size(), 1u);
        const auto cap = capsBySpot[PanelLayout::numStrips + p].front();

        // A flat cap across the strip.
        EXPECT_LE (std::abs (cap.bounds.getCentreX() - spot.getCentreX()), 2);
        EXPECT_GE (cap.bounds.getWidth(), spot.getWidth() / 2);
        EXPECT_GT (cap.bounds.getWidth(), cap.bounds.getHeight());
        EXPECT_LE (cap.bounds.getHeight(), spot.getHeight() * 3 / 10);
    }
}

TEST_F (PanelPictureTest, EveryDarkPartIsAFaderSlotRunningUpAndDownItsHotSpotUnderTheCap)
{
    std::map<int, juce::Rectangle<int>> slotBySpot;

    for (auto& blob : findBlobs (picture, [] (int b) { return b < darkBelow; }))
    {
        const auto spot = spotHolding (blob.bounds);
        EXPECT_GE (spot, PanelLayout::numStrips) << "a dark part outside every fader: " << blob.bounds.toString();

        // The cap cuts the slot in two.
        auto& slot = slotBySpot[spot];
        slot = slot.isEmpty() ? blob.bounds : slot.getUnion (blob.bounds);
    }

    std::map<int, juce::Rectangle<int>> capBySpot;

    for (auto& blob : findBlobs (picture, [] (int b) { return b > lightAbove; }))
        capBySpot[spotHolding (blob.bounds)] = blob.bounds;

    for (int p = 0; p < PanelLayout::numStrips; ++p)
    {
        SCOPED_TRACE ("fader " + std::to_string (136 + p));
        const auto spot = faderSpots[p];
        const auto slot = slotBySpot[PanelLayout::numStrips + p];
        const auto cap = capBySpot[PanelLayout::numStrips + p];
        ASSERT_FALSE (slot.isEmpty());
        ASSERT_FALSE (cap.isEmpty());

        // A narrow upright slot down the middle of the hot spot ...
        EXPECT_LE (slot.getWidth(), 8);
        EXPECT_GE (slot.getHeight(), spot.getHeight() * 6 / 10);
        EXPECT_LE (std::abs (slot.getCentreX() - spot.getCentreX()), 2);

        // ... that the cap sits on, with slot showing above and below it.
        EXPECT_LE (std::abs (cap.getCentreX() - slot.getCentreX()), 2);
        EXPECT_LT (slot.getY(), cap.getY());
        EXPECT_GT (slot.getBottom(), cap.getBottom());
    }
}

TEST_F (PanelPictureTest, ASelectedKnobOrFaderFramesThePartDrawnUnderIt)
{
    preferSourceAssets();
    section->repaint();

    for (auto* control : { &section->getKnobButton (2), &section->getFaderButton (5) })
    {
        page->buttonClicked (control);
        ASSERT_EQ (currentButton, control);

        // The frame in the section as drawn, around the part in the picture.
        const auto drawn = section->createComponentSnapshot (section->getLocalBounds(), true, 1.0f);
        const auto frameColour = juce::Colours::skyblue;
        const auto around = control->getBounds().expanded (6);
        juce::Rectangle<int> frame;

        for (int y = around.getY(); y < around.getBottom(); ++y)
            for (int x = around.getX(); x < around.getRight(); ++x)
                if (drawn.getPixelAt (x, y).withAlpha (1.0f) == frameColour)
                    frame = frame.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : frame.getUnion ({ x, y, 1, 1 });

        // The frame's outer edge is antialiased: within a pixel of the hot spot.
        const auto spot = control->getBounds();
        EXPECT_TRUE (spot.contains (frame) && frame.expanded (1).contains (spot)) << frame.toString() << " framed";

        int partPixels = 0;

        for (int y = frame.getY() + 3; y < frame.getBottom() - 3; ++y)
            for (int x = frame.getX() + 3; x < frame.getRight() - 3; ++x)
                partPixels += brightness (picture.getPixelAt (x, y)) > lightAbove ? 1 : 0;

        EXPECT_GE (partPixels, 200);
        snapshot (*section, control->getControlId() < 136 ? "knob" : "fader");
    }
}
