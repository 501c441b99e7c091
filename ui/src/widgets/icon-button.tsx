/**
 * A button that shows only an icon. Its tooltip text is also its accessible name, so a screen
 * reader announces the same words a mouse user sees on hover.
 */
import type { ButtonHTMLAttributes } from 'react';

import { Icon } from './icon';

interface IconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children' | 'title'> {
  icon: string;
  label: string;
}

export function IconButton({ icon, label, className, type = 'button', ...rest }: IconButtonProps) {
  return (
    <button
      {...rest}
      type={type}
      className={className ? `icon-button ${className}` : 'icon-button'}
      aria-label={label}
      title={label}
    >
      <Icon name={icon} />
    </button>
  );
}
