/**
 * The navigation sidebar: logo and brand, the entries (the administrator's after a divider), and
 * the signed-in operator with the sign-out button. The entry of the current path is highlighted:
 * "/" only on "/" itself, every other entry on its path and the paths below it.
 */
import { NavLink } from 'react-router-dom';

import { useI18n } from '../i18n/locale-store';
import { Icon } from '../widgets/icon';
import { IconButton } from '../widgets/icon-button';
import { kScreens, type NavSection, type ScreenRow } from './screen-table';

export interface SidebarOperator {
  name: string;
  role: string | null;
}

interface SidebarProps {
  isAdmin: boolean;
  operator: SidebarOperator | null;
  onEntryClick?: () => void;
  onSignOut: () => void;
}

function roleWord(role: string | null): string {
  const word = role ?? '';
  return word.charAt(0).toUpperCase() + word.slice(1);
}

export function Sidebar({ isAdmin, operator, onEntryClick, onSignOut }: SidebarProps) {
  const { t } = useI18n();
  const entry = ({ path, icon, labelKey }: ScreenRow) => (
    <li key={path}>
      <NavLink
        to={path}
        end={path === '/'}
        className={({ isActive }) => (isActive ? 'nav-entry nav-entry-active' : 'nav-entry')}
        onClick={onEntryClick}
      >
        <Icon name={icon} />
        <span>{t(labelKey)}</span>
      </NavLink>
    </li>
  );
  const entries = (section: NavSection) => kScreens.filter((row) => row.section === section).map(entry);

  return (
    <div className="sidebar">
      <div className="sidebar-header">
        <img src="/logo.png" alt="Marovi Pharmacy OS" className="sidebar-logo" />
        <span className="sidebar-brand">Marovi</span>
      </div>
      <nav className="sidebar-nav">
        <ul>{entries('operator')}</ul>
        {isAdmin && (
          <>
            <hr className="sidebar-divider" />
            <ul>{entries('admin')}</ul>
          </>
        )}
      </nav>
      {operator && (
        <div className="sidebar-footer">
          <div className="sidebar-operator">
            <span className="sidebar-operator-name">{operator.name}</span>
            <span className="sidebar-operator-role">{roleWord(operator.role)}</span>
          </div>
          <IconButton icon="logout" label={t('settings.signOut')} onClick={onSignOut} />
        </div>
      )}
    </div>
  );
}
