/**
 * The dashboard at "/": the notice line when the cloud cannot confirm the branch, five figure
 * cards, the revenue of the last seven days and the quick actions. The figures come from the core
 * (see use-dashboard.ts); this screen only lays them out.
 */
import { Link } from 'react-router-dom';

import { useI18n } from '../../i18n/locale-store';
import { money, regionalNumber } from '../../lib/regional-format';
import { ErrorBox } from '../../widgets/error-box';
import { Icon } from '../../widgets/icon';
import { ProgressIcon } from '../../widgets/progress-icon';
import { RevenueChart } from './revenue-chart';
import { useDashboard, type DashboardView } from './use-dashboard';
import './dashboard.css';

export function DashboardScreen() {
  const { view, error } = useDashboard();
  if (error) {
    return (
      <section className="dashboard-screen">
        <ErrorBox message={error} />
      </section>
    );
  }
  if (!view) {
    return (
      <div className="dashboard-loading" role="status">
        <ProgressIcon />
      </div>
    );
  }
  return <DashboardContent view={view} />;
}

function DashboardContent({ view }: { view: DashboardView }) {
  const { t } = useI18n();
  const { figures } = view;
  const expiringSoon = figures.expiringSoon ?? 0;
  return (
    <section className="dashboard-screen">
      {view.dataWarning && (
        <p className="dashboard-notice" role="status">
          <Icon name="cloud_off" />
          <span>
            {view.dataWarning} {t('dashboard.dataWarningSuffix')}
          </span>
        </p>
      )}
      <div className="dashboard-cards">
        <FigureCard
          caption={t('dashboard.accountBranches')}
          value={view.branchCount === null ? '—' : regionalNumber(view.branchCount)}
          subLine={view.branchName ? `${t('dashboard.thisPos')}: ${view.branchName}` : t('dashboard.linkedBranches')}
        />
        <FigureCard
          caption={t('dashboard.todayRevenue')}
          value={money(figures.todayRevenue)}
          subLine={`${figures.todaySales} ${t('dashboard.salesCount')}`}
        />
        <FigureCard
          caption={t('dashboard.pendingSync')}
          value={String(figures.pendingSync)}
          subLine={t('dashboard.offlineChanges')}
          alert={figures.pendingSync > 0}
        />
        <FigureCard
          caption={t('dashboard.lowStock')}
          value={String(figures.lowStock)}
          subLine={`< ${figures.lowStockLimit} ${t('dashboard.unitsBelow')}`}
          alert={figures.lowStock > 0}
        />
        <FigureCard
          caption={t('dashboard.expiringSoon')}
          value={String(expiringSoon)}
          subLine={`< ${figures.expiryHorizonDays} ${t('dashboard.days')}`}
          alert={expiringSoon > 0}
        />
      </div>
      <div className="dashboard-panels">
        <section className="dashboard-panel dashboard-chart" aria-labelledby="dashboard-chart-title">
          <h2 id="dashboard-chart-title">{t('dashboard.revenue7days')}</h2>
          <RevenueChart points={figures.chartData} />
        </section>
        <section className="dashboard-panel" aria-labelledby="dashboard-actions-title">
          <h2 id="dashboard-actions-title">{t('dashboard.quickActions')}</h2>
          <nav className="dashboard-actions">
            <QuickAction to="/pos" icon="point_of_sale" label={t('dashboard.openPos')} />
            <QuickAction to="/inventory" icon="inventory_2" label={t('dashboard.manageInventory')} />
            <QuickAction to="/settings" icon="settings" label={t('dashboard.viewSettings')} />
          </nav>
        </section>
      </div>
    </section>
  );
}

interface FigureCardProps {
  caption: string;
  value: string;
  subLine: string;
  alert?: boolean;
}

function FigureCard({ caption, value, subLine, alert = false }: FigureCardProps) {
  return (
    <section className="dashboard-card" aria-label={caption}>
      <h2 className="dashboard-card-caption">{caption}</h2>
      <p className={alert ? 'dashboard-card-value dashboard-card-alert' : 'dashboard-card-value'}>{value}</p>
      <p className="dashboard-card-sub">{subLine}</p>
    </section>
  );
}

function QuickAction({ to, icon, label }: { to: string; icon: string; label: string }) {
  return (
    <Link className="dashboard-action" to={to}>
      <Icon name={icon} />
      <span>{label}</span>
      <Icon name="chevron_right" className="dashboard-action-arrow" />
    </Link>
  );
}
