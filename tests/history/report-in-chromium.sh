#!/usr/bin/env bash
# A report page in headless Chromium: its DOM holds the count, the wear and one chart
# point per dated reading; a camera's hostile owner and artist names stay text (no
# element made of them); printed to PDF it is one A4 page. With a fourth argument,
# saves a screenshot of the page there.
# Usage: report-in-chromium.sh CHROMIUM FRAMETICK-CLI FRAMETICK-HISTORY-SEED [SCREENSHOT.png]
set -uo pipefail
chromium=$1 cli=$2 seed=$3 screenshot=${4:-}
# shellcheck source=in-chromium.sh
. "$(dirname "$0")/in-chromium.sh"

export FRAMETICK_HISTORY=$tmp/history.sqlite
# Five earlier readings of one body, one of another body of the model, then a reading now.
"$seed" "$FRAMETICK_HISTORY" Canon "Canon EOS 7D" 0580123456 \
  2023-03-01T10:00:00Z=31200 2023-09-14T10:00:00Z=38900 2024-04-02T10:00:00Z=47750 \
  2024-11-20T10:00:00Z=55300 2025-06-08T10:00:00Z=64100 || exit 1
"$seed" "$FRAMETICK_HISTORY" Canon "Canon EOS 7D" 0580654321 2024-02-10T10:00:00Z=120400 || exit 1

cat >"$tmp/camera.json" <<'JSON'
{"cameras": [{"properties": {"2": "Canon EOS 7D", "21": "0580123456", "7": "2.0.3", "4": "Ada Lovelace",
  "1048": "Ada L.", "1049": "(c) 2026 Ada Lovelace"}, "shutter_count": 72480}]}
JSON
cat >"$tmp/hostile.json" <<'JSON'
{"cameras": [{"properties": {"2": "Canon EOS 7D", "21": "0580123456", "7": "2.0.3",
  "4": "<script>document.title='owned'</script>", "1048": "<img src=x onerror=alert(1)>\u0007",
  "1049": "</td></tr></table><h1>fake</h1>"}, "shutter_count": 72481}]}
JSON
"$cli" --virtual-camera="$tmp/camera.json" --report "$tmp/report.html" >"$tmp/out" 2>"$tmp/err" || { cat "$tmp/err"; exit 1; }

browse --dump-dom "file://$tmp/report.html" >"$tmp/dom.html"
check "the count in the DOM" grep -q '<td id="shutter_count">72,480</td>' "$tmp/dom.html"
check "the wear in the DOM" grep -q '<strong>48.3%</strong> of 150,000 rated actuations' "$tmp/dom.html"
points=$(grep -o '<circle class="reading"[^>]*data-count="[0-9]*"' "$tmp/dom.html" | grep -o 'data-count="[0-9]*"' | tr -d 'a-z="-' | tr '\n' ' ')
check "the chart's points in the DOM ($points)" test "$points" = "31200 38900 47750 55300 64100 72480 "
check "the rated life on the chart" grep -q 'class="rated-life"' "$tmp/dom.html"
check "the projection on the chart" grep -q 'class="projection"' "$tmp/dom.html"
check "the other body's serial stands out" grep -q '<li class="other">0580654321: 1 reading (another body)</li>' "$tmp/dom.html"

"$cli" --virtual-camera="$tmp/hostile.json" --report "$tmp/hostile.html" >"$tmp/out" 2>"$tmp/err" || { cat "$tmp/err"; exit 1; }
browse --dump-dom "file://$tmp/hostile.html" >"$tmp/hostile-dom.html"
check "no script element from the owner's name" test "$(grep -c '<script' "$tmp/hostile-dom.html")" = 0
check "no image element from the artist's name" test "$(grep -c '<img' "$tmp/hostile-dom.html")" = 0
check "no heading from the copyright" test "$(grep -c '<h1>fake' "$tmp/hostile-dom.html")" = 0
check "the owner's name shown as text" grep -qF "<td id=\"owner_name\">&lt;script&gt;document.title='owned'&lt;/script&gt;</td>" "$tmp/hostile-dom.html"
check "the title untouched" grep -q '<title>Shutter count: Canon EOS 7D, serial 0580123456</title>' "$tmp/hostile-dom.html"

browse --no-pdf-header-footer --print-to-pdf="$tmp/report.pdf" "file://$tmp/report.html" >/dev/null
pages=$(grep -a -o '/Type */Page\b' "$tmp/report.pdf" | wc -l)
check "one A4 page when printed ($pages)" test "$pages" = 1
check "A4 paper" grep -a -q '/MediaBox \[0 0 59[45]\.[0-9]* 84[12]\.[0-9]*\]' "$tmp/report.pdf"

# The fullest page: the longest table of readings and the longest list of serials.
export FRAMETICK_HISTORY=$tmp/full.sqlite
args=()
for year in $(seq 2006 2026); do args+=("$year-01-01T00:00:00Z=$(( (year - 2005) * 7000 ))"); done
"$seed" "$FRAMETICK_HISTORY" Canon "Canon EOS 7D" 0580123456 "${args[@]}" || exit 1
for k in $(seq 10 22); do "$seed" "$FRAMETICK_HISTORY" Canon "Canon EOS 7D" "05806543$k" 2024-02-10T10:00:00Z=120$k || exit 1; done
"$cli" --history 0580123456 --report "$tmp/full.html" >"$tmp/out" 2>"$tmp/err" || { cat "$tmp/err"; exit 1; }
browse --no-pdf-header-footer --print-to-pdf="$tmp/full.pdf" "file://$tmp/full.html" >/dev/null
pages=$(grep -a -o '/Type */Page\b' "$tmp/full.pdf" | wc -l)
check "the fullest page still prints on one page ($pages)" test "$pages" = 1

# Long texts: a 300-character serial keeps to the page's width, and no count breaks
# inside its digits (measured in the page by a frame around it: the page itself runs
# no script).
export FRAMETICK_HISTORY=$tmp/long.sqlite
long=$(printf '7%.0s' $(seq 1 300))
"$seed" "$FRAMETICK_HISTORY" Canon "Canon EOS 7D" "$long" 2024-01-01T00:00:00Z=1234567890 \
  2025-01-01T00:00:00Z=2345678901 || exit 1
"$cli" --history "$long" --report "$tmp/long.html" >"$tmp/out" 2>"$tmp/err" || { cat "$tmp/err"; exit 1; }
cat >"$tmp/measure.html" <<'HTML'
<!DOCTYPE html><html><head><title>pending</title></head><body>
<iframe src="long.html" style="width: 794px; height: 1123px; border: 0"></iframe>
<script>
window.onload = () => {
  const page = document.querySelector('iframe').contentDocument;
  const lines = (element) => {
    const range = page.createRange();
    range.selectNodeContents(element);
    return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
  };
  const counts = [...page.querySelectorAll('.num, #shutter_count')].filter((e) => /\d/.test(e.textContent));
  const root = page.documentElement;
  document.title = 'overflow=' + (root.scrollWidth > root.clientWidth) + ' counts=' + counts.length +
                   ' broken=' + counts.filter((e) => lines(e) > 1).length;
};
</script></body></html>
HTML
browse --allow-file-access-from-files --dump-dom "file://$tmp/measure.html" >"$tmp/measure-dom.html"
measured=$(sed -n 's:.*<title>\(.*\)</title>.*:\1:p' "$tmp/measure-dom.html")
check "a 300-character serial keeps to the page ($measured)" \
  grep -Eq '<title>overflow=false counts=[1-9][0-9]* broken=0</title>' "$tmp/measure-dom.html"

if [ -n "$screenshot" ]; then
  browse --screenshot="$tmp/report.png" --window-size=820,1180 "file://$tmp/report.html" >/dev/null
  cp "$tmp/report.png" "$screenshot" && echo "saved $screenshot"
fi
echo "report in chromium: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
