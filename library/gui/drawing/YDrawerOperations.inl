// The override declarations of YDrawer's drawing operations, from PatBlt to SetPixel, for the
// drawers that implement every one of them: included in the public part of YOffsetDrawer,
// YDrawerOpenGL and YDrawerToYBitmap, so the list stands once beside YDrawer's own. Each drawer
// declares its size and clip answers and the StretchBlt of a real rectangle itself (the software
// drawer takes YDrawer's), and says in its class comment what it does differently.

void PatBlt(const YRect& destination, YBitmap& bitmap, const YRect& patternArea, uint8_t alpha,
            int32_t blendMode) override;
void BitBlt(YRect& destination, YBitmap& bitmap, YPoint source, uint8_t alpha, int32_t blendMode) override;
void AlphaMask(YRect& destination, YAlphaMask& mask, YPoint source, const uint32_t& color,
               int32_t blendMode) override;
void StretchBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                int32_t blendMode) override;
void StretchBltH(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                 int32_t blendMode) override;
void StretchBltV(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                 int32_t blendMode) override;
void RotatedBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, float angle, uint8_t alpha,
                int32_t blendMode) override;
void StretchBltArc(const YRect& destination, YBitmap& bitmap, const YRect& source, double startAngle,
                   double endAngle, uint8_t alpha, int32_t blendMode) override;
int32_t AlignedTextOut(YFont& font, const YRect& rect, const YString& text, int32_t flags, const uint32_t& color,
                       int32_t blendMode) override;
void LineTo(YPoint point, const YPen& pen) override;
void Line(YPoint from, YPoint to, const YPen& pen) override;
void LineToF(YPointF point, const YPen& pen) override;
void LineToF(YPointF from, YPointF to, const YPen& pen) override;
void EndLineTo() override;
void Rectangle(const YRect& rect, const uint32_t& color, int32_t blendMode) override;
void FillRectangle(const YRect& rect, const uint32_t& color, int32_t blendMode) override;
void FillRectangleGradient(const YRect& rect, const uint32_t& first, const uint32_t& second, int32_t direction,
                           int32_t blendMode) override;
void RoundRectangle(const YRect& rect, int32_t radius, const uint32_t& color, int32_t blendMode) override;
void FillRoundRectangle(YRect& rect, int32_t radius, const uint32_t& color, int32_t blendMode) override;
void Circle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode) override;
void FillCircle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode) override;
void FillTriangle(YPoint a, YPoint b, YPoint c, const uint32_t& color, int32_t blendMode) override;
void PolyLine(std::span<const YPoint> points, const YPen& pen, YPoint offset) override;
void PolyLineF(std::span<const YPointF> points, const YPen& pen, YPoint offset) override;
void FillPolygon(std::span<const YPoint> points, const uint32_t& color, int32_t blendMode, YPoint offset) override;
void FillPolygon(std::span<const YPointF> points, const uint32_t& color, int32_t blendMode, YPoint offset) override;
void PaintHorizontalPolyLine(std::span<const YPointF> points, const YPen& pen, YPoint offset) override;
void PaintHorizontalGraph(std::span<const YPointF> points, int32_t baseLine, const YColorSource& colors,
                          int32_t blendMode, YPoint offset) override;
void PaintHorizontalIntervalGraph(std::span<const YPointF> upper, std::span<const YPointF> lower,
                                  const uint32_t& color, int32_t blendMode, YPoint offset) override;
void SetPixel(YPoint point, const uint32_t& color) override;
