# The two plots of docs/accuracy.md, from the data that zvmf_accuracy_report writes:
#   gnuplot -e "data_dir='DIR'; output_dir='DIR'" scripts/accuracy_plots.gp
# reads data_dir/accuracy_gap.dat and data_dir/accuracy_magnitude.dat and writes
# output_dir/accuracy_gap.png and output_dir/accuracy_magnitude.png: per plot, the worst ulp error
# per bin on the left and the 99th percentile on the right, the four solvers in each.
# Data columns: 1 the bin's low edge, 2 its middle, 3 its equations, then for solver s = 0..3 the
# worst ulp error in 4 + 3s, the 99th percentile in 5 + 3s and the wrong root counts in 6 + 3s.

if (strstrt(GPVAL_TERMINALS, "pngcairo") > 0) {
  set terminal pngcairo size 1500, 620 enhanced font "sans,11"
} else {
  set terminal png size 1500, 620 enhanced
}

# Errors from this height up, infinite ones included, come capped at it in the data (as
# kPlotCeilingUlp in bench/accuracy_report.cpp).
ceiling = 1e20
solvers = "ZORVzvmf textbook GSL Boost.Math"
# Overlapping curves stay visible: thick lines with filled points below, thin dashed lines with
# open points above.
array colors[4] = ["#0b4f9c", "#e07b00", "#2a9d3a", "#c0143c"]
array widths[4] = [4, 4, 1.5, 1.5]
array dashes[4] = [1, 1, 2, 4]
array points[4] = [7, 9, 4, 12]
array sizes[4] = [1.1, 1.3, 1.6, 1.8]

set logscale y 10
set ytics 1, 1e4
set mytics 4
set format y "10^{%L}"
set ylabel "ulp error"
set grid xtics ytics mytics lc rgb "#dddddd"
set key outside bottom center horizontal
set style line 100 lc rgb "#888888" dt 2 lw 1.5
set label 2 "0.5 ulp: correctly rounded" at graph 0.99, first 0.5 / 4 right textcolor rgb "#666666"

set output output_dir . "/accuracy_gap.png"
set multiplot layout 1, 2 \
  title "Root error against the closeness of the roots, coefficients within 2^{-250} to 2^{250}"
set logscale x 2
set xrange [2**-53 : 4]
set xtics 2**-52, 16
set format x "2^{%L}"
set xlabel "relative gap of the exact roots |x_2 - x_1| / max(|x_1|, |x_2|)"
set yrange [0.03 : *]
do for [offset = 4 : 5] {
  set title (offset == 4 ? "worst ulp error per bin" : "99th-percentile ulp error per bin")
  plot for [s = 0 : 3] data_dir . "/accuracy_gap.dat" using 2 : (column(offset + 3 * s)) \
         with linespoints lc rgb colors[s + 1] lw widths[s + 1] dt dashes[s + 1] \
         pt points[s + 1] ps sizes[s + 1] title word(solvers, s + 1), \
       0.5 with lines ls 100 notitle
}
unset multiplot

set output output_dir . "/accuracy_magnitude.png"
set multiplot layout 1, 2 title "Root error against coefficient magnitude (all categories)"
unset logscale x
set xrange [-1088 : 1024]
set xtics -1024, 256
set format x "%g"
set xlabel "binary exponent of the largest coefficient, floor(log_2 max |c_i|)"
set yrange [0.03 : ceiling * 1000]
set label 1 "≥ 10^{20} ulp, ∞ included" at graph 0.99, first ceiling * 12 right \
  textcolor rgb "#666666"
do for [offset = 4 : 5] {
  set title (offset == 4 ? "worst ulp error per bin" : "99th-percentile ulp error per bin")
  plot for [s = 0 : 3] data_dir . "/accuracy_magnitude.dat" using 2 : (column(offset + 3 * s)) \
         with linespoints lc rgb colors[s + 1] lw widths[s + 1] dt dashes[s + 1] \
         pt points[s + 1] ps sizes[s + 1] title word(solvers, s + 1), \
       ceiling with lines ls 100 notitle, \
       0.5 with lines ls 100 notitle
}
unset multiplot
