/** A glyph of the Material Symbols Outlined icon font; hidden from assistive technology. */
export function Icon({ name, className }: { name: string; className?: string }) {
  return (
    <span className={className ? `icon ${className}` : 'icon'} aria-hidden="true">
      {name}
    </span>
  );
}
