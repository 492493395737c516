// A paint device that keeps the texts drawn on it, for the tests that
// check what the text over the picture draws.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>
#include <vector>

namespace varnel::picture::testing {

// A paint device that keeps the texts drawn on it, in order.
class DrawnTexts : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<QString>& texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        constexpr int kPixels = 4000, kMillimetres = 1000, kDpi = 96, kDepth = 32;
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return kPixels;
        case PdmWidthMM:
        case PdmHeightMM: return kMillimetres;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return kDpi;
        case PdmDepth: return kDepth;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Recorder : public QPaintEngine {
    public:
        Recorder() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts.push_back(item.text()); }
        Type type() const override { return User; }
        std::vector<QString> texts;
    };
    mutable Recorder engine_;
};

}  // namespace varnel::picture::testing
