# Compares frame start times (microseconds, the first field of each line) with the run loop's
# schedule: deadlines 266/16 ms apart, each frame starting at the first millisecond tick past its
# deadline, lateness dropped (a late frame moves the schedule on).
#
#   awk -f bench/frame-schedule.awk [-v lateness=FILE] [-v summary=1] FRAMES
#
# Prints the frame rate, the gaps, the early and late starts and the share on time; with
# summary=1 one line "frames=N ontime=PERCENT" instead. lateness=FILE receives each start's
# microseconds past its millisecond tick.
#
# The deadline D (1/16 ms) is not logged; it is followed as a few candidates. A frame starts on
# time when it starts at the first tick past D. A late frame either reset D to the clock (a
# multiple of 16) one tick before its start, or only woke a tick late and kept D; both go on, and
# the candidate with the fewest early, then late, starts is reported.
/^#/ { next }
{ t[n++] = $1 }
END {
    if (n < 2) { print summary ? "frames=" n " ontime=0" : "  too few frames"; exit }
    c = 1; cd[1] = 16 * (int(t[0] / 1000) - 1); ce[1] = 0; cl[1] = 0
    for (i = 0; i < n; i++) {
        ms = int(t[i] / 1000)
        if (lateness != "") print t[i] - ms * 1000 > lateness
        if (i > 0) { g = int((t[i] - t[i - 1]) / 1000 + 0.5); gap[g]++ }
        m = 0; delete nd; delete ne; delete nl
        for (k = 1; k <= c; k++) {
            due = int(cd[k] / 16) + 1
            if (ms == due) { nd[++m] = cd[k] + 266; ne[m] = ce[k]; nl[m] = cl[k] }
            else if (ms < due) { nd[++m] = cd[k] + 266; ne[m] = ce[k] + 1; nl[m] = cl[k] }
            else {
                nd[++m] = cd[k] + 266; ne[m] = ce[k]; nl[m] = cl[k] + 1
                nd[++m] = 16 * (ms - 1) + 266; ne[m] = ce[k]; nl[m] = cl[k] + 1
            }
        }
        c = 0; delete cd; delete ce; delete cl
        for (k = 1; k <= m; k++) {
            dup = 0
            for (j = 1; j <= c; j++) if (cd[j] == nd[k]) {
                dup = 1
                if (ne[k] < ce[j] || (ne[k] == ce[j] && nl[k] < cl[j])) { ce[j] = ne[k]; cl[j] = nl[k] }
            }
            if (!dup) { cd[++c] = nd[k]; ce[c] = ne[k]; cl[c] = nl[k] }
        }
        while (c > 8) {
            w = 1
            for (j = 2; j <= c; j++) if (ce[j] > ce[w] || (ce[j] == ce[w] && cl[j] > cl[w])) w = j
            cd[w] = cd[c]; ce[w] = ce[c]; cl[w] = cl[c]; c--
        }
    }
    b = 1
    for (j = 2; j <= c; j++) if (ce[j] < ce[b] || (ce[j] == ce[b] && cl[j] < cl[b])) b = j
    if (summary) { printf "frames=%d ontime=%.2f\n", n, 100 * (n - cl[b]) / n; exit }
    printf "  frames %d over %.1f s: %.3f frames/s\n", n, (t[n-1] - t[0]) / 1e6, (n - 1) * 1e6 / (t[n-1] - t[0])
    printf "  gaps (ms):"; for (g = 0; g < 1000; g++) if (g in gap) printf " %d:%d", g, gap[g]; printf "\n"
    printf "  early starts: %d; late starts (a tick or more after the first tick past the deadline): %d\n", ce[b], cl[b]
    printf "  on time (in the first tick past the deadline, so within 1 ms of it): %.2f %%\n", 100 * (n - cl[b]) / n
}
