#!/usr/bin/env bash
# The title card of ZIVU_FILM_LOOK in offline films of the real standalone binary, compared
# with a film of the same render without a card (the render is repeatable frame for frame):
#   - "3|My Title|Artist||1" (title only, with the mark): in every frame the title's corner
#     and the mark's corner have more bright pixels than in any frame without the card;
#   - "1|Title|Artist||1|0.8" (cover card): in every frame the card's square is much
#     brighter than it ever is without the card, and the title under it is there.
# The card is built when the first offline frame is drawn, and the window's start-up may
# re-create the OpenGL context around that moment: each look is rendered several times at
# once, so that the two meet in different orders, and every frame of every film is checked.
set -uo pipefail
app="$1"
frame_check="$2"

here="$(dirname "$0")"
source "$here/film_tools.sh"
begin_offline_test

sox -R -q -n -r 48000 -c 2 -b 16 "$work/music.wav" synth 3 pinknoise synth 3 sine mix 110 tremolo 2 90 vol 0.5 ||
    { echo "FAIL: no test signal"; exit 1; }

runs=3
render() {
    render_offline "$1" ZIVU_AUDITION="$work/music.wav" ZIVU_OUT="$work/$1.mp4" ZIVU_FILM=2 ZIVU_SCALE=0.5 ZIVU_DUR=2 \
        ZIVU_TILES=1,100,102,19 ZIVU_FILM_LOOK="$2"
}
render plain "0||||0"
for k in $(seq "$runs"); do
    render "title-$k" "3|My Title|Artist||1"
    render "cover-$k" "1|Title|Artist||1|0.8"
done
wait_renders

for name in plain $(for k in $(seq "$runs"); do echo "title-$k cover-$k"; done); do
    expect_written "$name" "$work/$name.mp4" || fail "$name did not end as a written film"
done
[ "$failures" -eq 0 ] || exit 1

# region X0 Y0 X1 Y1: a crop filter for that part of the picture, in fractions of its size.
region() {
    echo "crop=w=iw*($3-$1):h=ih*($4-$2):x=iw*$1:y=ih*$2"
}
title_corner=$(region 0.08 0.08 0.45 0.17) # "My Title", white, from (0.08 m, 0.08 m)
mark_corner=$(region 0.55 0.92 0.96 0.97)  # "MADE WITH ZIVU", its baseline 0.045 m up
cover_card=$(region 0.25 0.22 0.75 0.70)   # inside the 0.58 w card from (0.21 w, 0.17 h)
cover_title=$(region 0.35 0.78 0.65 0.87)  # "Title", centred under the card

# compare NAME WHAT FILTER THRESHOLD KEY-IN-CARD KEY-PLAIN MARGIN: the card's film at its
# least against the plain film at its most, over every frame.
compare() {
    local name="$1" what="$2" filter="$3" threshold="$4" card plain least most
    card=$(frame_figures "$work/$name.mp4" "$filter" "$threshold")
    plain=$(frame_figures "$work/plain.mp4" "$filter" "$threshold")
    least=$(figure "$card" "$5")
    most=$(figure "$plain" "$6")
    if [ "$(figure "$card" frames)" != 60 ] || ! above "$least" "$(awk -v a="$most" -v m="$7" 'BEGIN { print a + m }')"; then
        fail "$name: $what not in every frame: with the card $card; without $plain"
        return
    fi
    echo "ok: $name: $what ($5 $least with the card, $6 $most without)"
}

for k in $(seq "$runs"); do
    compare "title-$k" "title" "$title_corner" 200 brightMin brightMax 0.05
    compare "title-$k" "mark" "$mark_corner" 100 brightMin brightMax 0.02
    compare "cover-$k" "cover card" "$cover_card" 200 meanMin meanMax 30
    compare "cover-$k" "title under the card" "$cover_title" 200 brightMin brightMax 0.03
done

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "the title card is in every frame of every film"
