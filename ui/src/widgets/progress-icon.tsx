/** The turning progress sign shown while something is being read or done. */
import { Icon } from './icon';

export function ProgressIcon({ className }: { className?: string }) {
  return <Icon name="progress_activity" className={className ? `spinner ${className}` : 'spinner'} />;
}
