/** Stands in for a screen that is not built yet: a heading naming it. */
export function ScreenPlaceholder({ title }: { title: string }) {
  return (
    <section className="screen-placeholder">
      <h1>{title}</h1>
    </section>
  );
}
